/*
 * Turns property values into their stored bytes and back. `Coding::encode` hands the value to the
 * `put` for its type; `Coding::decode` gives the matching `take` a reader that holds just this
 * value, so the bytes remaining tell its width. Types of fixed size refuse a wrong width, integers
 * accept several, and text, streams and pixel layouts accept any length. The templates are defined
 * here, so the instantiations at the end settle which types can be coded.
 */
#include "platform/MXF/Metadata/Values.h"

#include "platform/MXF/DataIO/ByteReader.h"
#include "platform/MXF/DataIO/ByteWriter.h"

#include <algorithm>

namespace MXF::SDK {

// Entries behind a gap do not count: the codes R, G, 0, B give 2. The bound is tested first, so a
// full layout gives 8 without a read past its end.
std::size_t Types::RGBALayout::activeCount() const
{
    std::size_t count = 0;
    while (count < capacity && m_components[count].code != 0)
        ++count;
    return count;
}

namespace Metadata {
namespace {

using DataIO::ByteReader;
using DataIO::ByteWriter;
using namespace Types;

// Each type has a `put` and a `take`; the latter is given a reader of the whole value.

template <std::integral T>
void put(ByteWriter& writer, T value)
{
    writer.write(value);
}

/// Writers disagree about the width of some integers, so any width is taken as long as the value fits.
template <std::integral T>
bool take(ByteReader& reader, T& value)
{
    const std::size_t size = reader.remaining();
    if (size == 0 || size > sizeof(std::uint64_t))
        return false;
    const auto bits = reader.read<std::uint64_t>(size);
    if constexpr (std::is_signed_v<T>) {
        // Moves the sign bit of the stored width to the top and shifts it back down, which fills
        // the upper bits with it. One byte 0xFF has 56 unused bits and becomes -1, whatever the
        // width of T.
        const std::size_t unusedBits = 64 - 8 * size;
        const auto extended = static_cast<std::int64_t>(bits << unusedBits) >> unusedBits;
        value = static_cast<T>(extended);
        // The value fits if the narrowing changed nothing. The two bytes 0x0080 are 128, which an
        // `int8_t` would hold as -128, so they are refused.
        return value == extended;
    } else {
        value = static_cast<T>(bits);
        // Any nonzero number is true for a `bool`. The comparison alone would refuse a stored 2,
        // since true equals only 1.
        return std::is_same_v<T, bool> || value == bits;
    }
}

template <class Derived, std::size_t N>
void put(ByteWriter& writer, const Identifier<Derived, N>& value)
{
    writer.bytes(value.bytes());
}

template <class Derived, std::size_t N>
bool take(ByteReader& reader, Identifier<Derived, N>& value)
{
    if (reader.remaining() != N)
        return false;
    value = reader.identifier<Derived>();
    return true;
}

void put(ByteWriter& writer, const Templates::Rational32& value)
{
    writer.write(value.numerator()).write(value.denominator());
}

bool take(ByteReader& reader, Templates::Rational32& value)
{
    if (reader.remaining() != 8)
        return false;
    // Braces evaluate their items from left to right, so the numerator is read first. Parentheses
    // would leave the order of the two reads open. The other braced reads below rely on this too.
    value = Templates::Rational32{reader.read<int>(), reader.read<int>()};
    return true;
}

void put(ByteWriter& writer, const BoundsBox& box)
{
    for (const BoundsBox::Fraction& term : {box.positionX, box.positionY, box.width, box.height})
        writer.write(term.numerator).write(term.denominator);
}

bool take(ByteReader& reader, BoundsBox& box)
{
    // Four fractions of two 4-byte terms each.
    if (reader.remaining() != 32)
        return false;
    for (BoundsBox::Fraction* term : {&box.positionX, &box.positionY, &box.width, &box.height})
        *term = {reader.read<std::int32_t>(), reader.read<std::int32_t>()};
    return true;
}

void put(ByteWriter& writer, const TimeStamp& value)
{
    writer.write(value.year).u8(value.month).u8(value.day);
    writer.u8(value.hour).u8(value.minute).u8(value.second).u8(value.quarterMilliseconds);
}

bool take(ByteReader& reader, TimeStamp& value)
{
    if (reader.remaining() != 8)
        return false;
    value = {reader.read<std::int16_t>(), reader.u8(), reader.u8(), reader.u8(), reader.u8(), reader.u8(), reader.u8()};
    return true;
}

void put(ByteWriter& writer, const Version& value)
{
    writer.u8(value.major).u8(value.minor);
}

bool take(ByteReader& reader, Version& value)
{
    if (reader.remaining() != 2)
        return false;
    value = {reader.u8(), reader.u8()};
    return true;
}

void put(ByteWriter& writer, const ProductVersion& value)
{
    writer.u16(value.major()).u16(value.minor()).u16(value.patch()).u16(value.build()).u16(value.releaseVersion());
}

/// Writers that come from AAF give the release one byte instead of two.
bool take(ByteReader& reader, ProductVersion& value)
{
    // Four numbers of two bytes, then a release of one or two. By the time the last item is
    // evaluated, what remains is the width of the release.
    if (reader.remaining() != 9 && reader.remaining() != 10)
        return false;
    value = {reader.u16(), reader.u16(), reader.u16(), reader.u16(), reader.read<unsigned>(reader.remaining())};
    return true;
}

void put(ByteWriter& writer, const RGBALayout& layout)
{
    // Unused entries are written as well, so a layout always takes 16 bytes.
    for (std::size_t i = 0; i < RGBALayout::capacity; ++i)
        writer.u8(layout.get(i).code).u8(layout.get(i).depth);
}

/// Early files end the layout after its first unused entry.
bool take(ByteReader& reader, RGBALayout& layout)
{
    // Entries that the value does not reach keep what the caller's layout held. An odd last byte
    // is ignored, as is whatever follows the eighth entry.
    for (std::size_t i = 0; i < RGBALayout::capacity && reader.remaining() >= 2; ++i) {
        // Read ahead of the call, because the order in which a call's arguments are evaluated is
        // not fixed.
        const std::uint8_t code = reader.u8();
        layout.set(i, code, reader.u8());
    }
    return true;
}

void put(ByteWriter& writer, const J2KComponentSizing& value)
{
    writer.u8(value.ssiz).u8(value.xrsiz).u8(value.yrsiz);
}

bool take(ByteReader& reader, J2KComponentSizing& value)
{
    if (reader.remaining() != 3)
        return false;
    value = {reader.u8(), reader.u8(), reader.u8()};
    return true;
}

void put(ByteWriter& writer, const DataStream& value)
{
    writer.bytes(value.bytes());
}

bool take(ByteReader& reader, DataStream& value)
{
    value = DataStream(reader.rest());
    return true;
}

/// An empty text is written as a terminator, for some readers take a property of no bytes for damage.
void put(ByteWriter& writer, const std::string& text)
{
    if (text.empty())
        writer.u8(0);
    for (const char character : text)
        writer.write(character);
}

bool take(ByteReader& reader, std::string& text)
{
    const ByteView bytes = reader.rest();
    // Without a zero the text takes all the bytes. The lone terminator that `put` writes for an
    // empty text reads back as empty.
    text.assign(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
    return true;
}

constexpr char32_t highSurrogates = 0xD800;
constexpr char32_t lowSurrogates = 0xDC00;
// Each half of a surrogate pair carries ten bits, hence 0x400 values in each range.
constexpr char32_t surrogateRange = 0x400;
constexpr char32_t firstSupplementary = 0x10000;
constexpr char32_t lastCodePoint = 0x10FFFF;
constexpr char32_t replacementCharacter = 0xFFFD;

bool isAmong(char32_t surrogates, char32_t unit)
{
    return unit >= surrogates && unit < surrogates + surrogateRange;
}

void put(ByteWriter& writer, const std::wstring& text)
{
    if (text.empty())
        writer.u16(0);
    for (const char32_t character : text) {
        if (character < firstSupplementary) {
            writer.write(character, 2);
        } else if (character <= lastCodePoint) {
            // For example, U+1F600 leaves 0xF600 above the first supplementary character. Divided
            // by 0x400 that gives 0x3D with a remainder of 0x200, so the pair is 0xD83D 0xDE00.
            writer.write(highSurrogates + (character - firstSupplementary) / surrogateRange, 2);
            writer.write(lowSurrogates + (character - firstSupplementary) % surrogateRange, 2);
        } else {
            writer.write(replacementCharacter, 2);
        }
    }
}

/// The text ends at a zero, if there is one.
bool take(ByteReader& reader, std::wstring& text)
{
    while (reader.remaining() >= 2) {
        char32_t character = reader.u16();
        if (character == 0)
            break;
        // Looks at the next unit through a copy of the reader, so that a unit which is not a low
        // surrogate stays to be read as a character of its own. A surrogate without its partner
        // becomes the replacement character.
        const bool lowFollows = reader.remaining() >= 2 && isAmong(lowSurrogates, ByteReader(reader).u16());
        if (isAmong(highSurrogates, character) && lowFollows)
            character =
                firstSupplementary + (character - highSurrogates) * surrogateRange + reader.u16() - lowSurrogates;
        else if (isAmong(highSurrogates, character) || isAmong(lowSurrogates, character))
            character = replacementCharacter;
        text.push_back(static_cast<wchar_t>(character));
    }
    return true;
}

} // namespace

template <class T>
Bytes Coding<T>::encode(const T& value)
{
    // Grown a byte at a time, the eight bytes of a position would take four allocations. A value of fixed size takes
    // no more bytes than its type; text grows past them.
    Bytes bytes;
    bytes.reserve(sizeof(T));
    ByteWriter writer(bytes);
    put(writer, value);
    return bytes;
}

// A refused integer has already been stored, cut to the width of T, so the value counts only if
// the result is true.
template <class T>
bool Coding<T>::decode(ByteView bytes, T& value)
{
    ByteReader reader(bytes);
    return take(reader, value);
}

Bytes AspectRatioCoding::encode(const Templates::Rational32& value)
{
    // Eight zero bytes are the 0/0 of an unknown ratio. The parentheses matter: `Bytes{8}` would
    // be a single byte of value 8.
    return value.numerator() == 0 ? Bytes(8) : Coding::encode(value);
}

// A type missing from this list compiles where it is used but fails to link.
template struct Coding<bool>;
template struct Coding<std::int8_t>;
template struct Coding<std::int16_t>;
template struct Coding<std::int32_t>;
template struct Coding<std::int64_t>;
template struct Coding<std::uint8_t>;
template struct Coding<std::uint16_t>;
template struct Coding<std::uint32_t>;
template struct Coding<std::uint64_t>;
template struct Coding<std::string>;
template struct Coding<std::wstring>;
template struct Coding<Templates::Rational32>;
template struct Coding<BoundsBox>;
template struct Coding<DataStream>;
template struct Coding<J2KComponentSizing>;
template struct Coding<ProductVersion>;
template struct Coding<RGBALayout>;
template struct Coding<TimeStamp>;
template struct Coding<UMID32>;
template struct Coding<UUID>;
template struct Coding<UniversalLabel>;
template struct Coding<Types::Version>;

} // namespace Metadata
} // namespace MXF::SDK
