/*
 * Converts property values between the big-endian MXF coding of the object model and the
 * little-endian coding of a compound file, with one recursive walk over the type for both
 * directions. toStored and fromStored deal with what surrounds the elements, such as batch headers
 * and text terminators, and hand the rest to convertAll or convertSingle. Both rely on convertOne,
 * which descends to plain values and reverses their bytes. Nothing is kept between calls: the
 * reader and writer passed down carry the position.
 */
#include "platform/AAF/Storage/StoredValues.h"

#include "platform/MXF/DataIO/ByteWriter.h"
#include "platform/MXF/KLV/LocalSet.h"
#include "platform/MXF/Types/Exceptions.h"
#include "platform/MXF/Types/Platform.h"

#include <charconv>

namespace Moravel14::Zuvo::Generic::Storage {
namespace {

using MXF::SDK::DataIO::ByteReader;
using MXF::SDK::DataIO::ByteWriter;
using MXF::SDK::Exceptions::InvalidLength;

enum class Direction { ToStored, FromStored };

/// For each byte of a stored AUID, its place in the label.
constexpr std::size_t auidOrder[] = {11, 10, 9, 8, 13, 12, 15, 14, 0, 1, 2, 3, 4, 5, 6, 7};

/// The same for the material number of a mob ID, which keeps its halves where they are.
constexpr std::size_t materialOrder[] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

void convertOne(const TypeDefinition& type, ByteReader& reader, ByteWriter& writer, Direction direction);

void convertRecord(const TypeDefinition& type, ByteReader& reader, ByteWriter& writer, Direction direction)
{
    // An AUID is told by its name because its two halves change places, which a conversion member
    // by member would not do.
    if (type.name == "AUID") {
        const auto id = reader.identifier<UniversalLabel>();
        writer.bytes(direction == Direction::ToStored ? storedAUID(id) : encoded(labelOfAUID(id.bytes())));
    } else if (type.name == "PackageIDType") {
        writer.bytes(reader.bytes(MobID::length() - std::size(materialOrder)));
        const ByteView material = reader.bytes(std::size(materialOrder));
        // This order is its own inverse, so one loop serves both directions: 00112233 4455 6677
        // becomes 33221100 5544 7766, and the same step turns it back.
        for (const std::size_t place : materialOrder)
            writer.u8(material[place]);
    } else {
        for (const TypeDefinition::Member& field : type.members) {
            // MXF gives the release of a product two bytes, and AAF one.
            const bool isRelease = field.type->name == "ProductReleaseType";
            // From the file, 03 becomes 00 03; towards it, 00 03 loses its first byte. The test of
            // what remains lets a release of one byte through, and relies on the release being the
            // last member.
            if (isRelease && direction == Direction::FromStored)
                writer.u8(0);
            else if (isRelease && reader.remaining() > 1)
                reader.skip(1);
            convertOne(*field.type, reader, writer, direction);
        }
    }
}

/// Of a type whose values have one size.
void convertOne(const TypeDefinition& type, ByteReader& reader, ByteWriter& writer, Direction direction)
{
    // An element that reads nothing would keep convertAll looping for ever. Members of a record
    // are checked again on their own, as the sum for the record can hide a member of size 0.
    if (sizeOf(type) == 0)
        throw InvalidLength("A value of the type " + std::string(type.name) + " cannot be converted.");
    if (type.kind == TypeKind::Record) {
        convertRecord(type, reader, writer, direction);
    } else if (type.kind == TypeKind::FixedArray) {
        for (std::uint32_t i = 0; i < type.size; ++i)
            convertOne(*type.base, reader, writer, direction);
    } else if (type.base) {
        convertOne(*type.base, reader, writer, direction);
    } else {
        // Reversal is the same in both directions: 00 00 00 19 becomes 19 00 00 00 and back.
        // Single bytes pass unchanged.
        const ByteView bytes = reader.bytes(type.size);
        std::for_each(bytes.rbegin(), bytes.rend(), [&](std::uint8_t byte) { writer.u8(byte); });
    }
}

Bytes convertAll(const TypeDefinition& element, ByteView elements, Direction direction)
{
    Bytes converted;
    ByteWriter writer(converted);
    for (ByteReader reader(elements); !reader.atEnd();)
        convertOne(element, reader, writer, direction);
    return converted;
}

Bytes convertSingle(const TypeDefinition& type, ByteView value, Direction direction)
{
    // Writers disagree about the width of some integers, which the readers of the model allow for.
    const TypeDefinition& plain =
        type.kind == TypeKind::Rename || type.kind == TypeKind::Enumeration ? *type.base : type;
    const bool isInteger = plain.kind == TypeKind::SignedInteger || plain.kind == TypeKind::UnsignedInteger;
    // The value is reversed at whatever width it has, so 19 00 becomes 00 19 even where the type
    // has four bytes. Towards the file the width of the type is enforced instead.
    if (isInteger && direction == Direction::FromStored)
        return {value.rbegin(), value.rend()};

    Bytes converted;
    ByteWriter writer(converted);
    ByteReader reader(value);
    convertOne(type, reader, writer, direction);
    if (!reader.atEnd())
        throw InvalidLength("A value is too long for the type " + std::string(type.name) + ".");
    return converted;
}

/// Up to the first terminator, if there is one.
ByteView charactersOf(ByteView text, std::size_t characterSize)
{
    // A character whose first and last bytes are zero ends the text, which holds in either byte
    // order for characters of one or two bytes. With a size of 2, 41 00 42 00 00 00 gives an end
    // of 4. An odd byte left at the end is dropped.
    std::size_t end = 0;
    while (end + characterSize <= text.size() && (text[end] != 0 || text[end + characterSize - 1] != 0))
        end += characterSize;
    return text.first(end);
}

bool isPassedAsItIs(const TypeDefinition& type)
{
    return type.kind == TypeKind::Indirect || type.kind == TypeKind::Opaque;
}

} // namespace

// The second half of the label comes first, with its leading groups of 4, 2 and 2 bytes reversed:
// 060e2b34.01010102.0d010301.01010100 is stored as 0103010d 0101 0001 060e2b34 01010102.
Bytes storedAUID(const UniversalLabel& label)
{
    Bytes stored(label.size());
    for (std::size_t i = 0; i < stored.size(); ++i)
        stored[i] = label[auidOrder[i]];
    return stored;
}

UniversalLabel labelOfAUID(ByteView stored)
{
    ByteReader reader(stored);
    UniversalLabel label;
    // Writes through the table that storedAUID reads through, so that each function undoes the
    // other.
    for (const std::size_t place : auidOrder)
        label[place] = reader.u8();
    return label;
}

std::string elementName(const std::string& baseName, std::uint32_t localKey)
{
    return baseName + "{" + hexadecimal(localKey) + "}";
}

std::string hexadecimal(std::uint32_t number)
{
    // Eight digits hold any 32-bit number, so the conversion cannot run out of room. Leading zeros
    // are not written: 26 gives 1a, and elementName makes Mobs{1a} of it.
    char digits[2 * sizeof number];
    return {digits, std::to_chars(std::begin(digits), std::end(digits), number, 16).ptr};
}

UniversalLabel classLabel(const ClassDefinition& definition)
{
    constexpr std::size_t codingByte = 5;
    UniversalLabel label = definition.key;
    label[codingByte] = 0x06;
    return label;
}

std::size_t sizeOf(const TypeDefinition& type)
{
    switch (type.kind) {
    case TypeKind::UnsignedInteger:
    case TypeKind::SignedInteger:
    case TypeKind::Character: return type.size;
    case TypeKind::Enumeration:
    case TypeKind::ExtendibleEnumeration:
    case TypeKind::Rename: return sizeOf(*type.base);
    case TypeKind::FixedArray: return type.size * sizeOf(*type.base);
    case TypeKind::Record: {
        std::size_t total = 0;
        for (const TypeDefinition::Member& field : type.members)
            total += sizeOf(*field.type);
        return total;
    }
    default: return 0;
    }
}

Bytes batchOf(std::size_t itemSize, ByteView items)
{
    Bytes batch;
    ByteWriter(batch)
        .u32(static_cast<std::uint32_t>(items.size() / itemSize))
        .u32(static_cast<std::uint32_t>(itemSize))
        .bytes(items);
    return batch;
}

bool isBareArray(const TypeDefinition& type)
{
    // Unless the name matches, the type must have a base; callers make sure that it is an array or
    // set first.
    return type.name == "DataValue" || type.base->kind == TypeKind::Character;
}

Bytes toStored(const TypeDefinition& type, ByteView value)
{
    if (isPassedAsItIs(type))
        return {value.begin(), value.end()};
    if (type.kind == TypeKind::String) {
        // Cutting at the terminator before adding one leaves exactly one at the end, whether the
        // value had it or not. In UTF-16, 00 41 becomes 41 00 00 00, and an empty text 00 00.
        Bytes text = convertAll(*type.base, charactersOf(value, type.base->size), Direction::ToStored);
        ByteWriter(text).zeros(type.base->size);
        return text;
    }
    if (!type.isCollection())
        return convertSingle(type, value, Direction::ToStored);
    // The header is skipped unread, as the length of the value already tells how many elements
    // follow. The minimum makes an empty value an empty array instead of reaching past its end.
    const std::size_t headerSize = isBareArray(type) ? 0 : std::min(MXF::SDK::KLV::BatchHeader::size, value.size());
    return convertAll(*type.base, value.subspan(headerSize), Direction::ToStored);
}

Bytes fromStored(const TypeDefinition& type, ByteView stored)
{
    if (isPassedAsItIs(type))
        return {stored.begin(), stored.end()};
    if (type.kind == TypeKind::String)
        return convertAll(*type.base, charactersOf(stored, type.base->size), Direction::FromStored);
    if (type.kind != TypeKind::FixedArray && !type.isCollection())
        return convertSingle(type, stored, Direction::FromStored);
    Bytes elements = convertAll(*type.base, stored, Direction::FromStored);
    if (type.kind == TypeKind::FixedArray || isBareArray(type))
        return elements;
    // Only an empty array can get here with elements of size 0, since convertAll throws for
    // others; the 1 then keeps batchOf from dividing by zero.
    return batchOf(std::max<std::size_t>(sizeOf(*type.base), 1), elements);
}

Bytes fromStored(const PropertyDefinition& property, ByteView stored)
{
    // An array of bytes in AAF, these are one block for each channel in MXF (ST 382).
    constexpr std::size_t aes3BlockSize = 24;
    // 48 bytes become two items of 24, while 30 bytes, which do not divide evenly, become one item
    // of 30. Single bytes have no order to convert.
    if ((property.symbol == "FixedChannelStatusData" || property.symbol == "FixedUserData") && !stored.empty())
        return batchOf(stored.size() % aes3BlockSize == 0 ? aes3BlockSize : stored.size(), stored);
    return fromStored(*property.type, stored);
}

Bytes storedBlank(const TypeDefinition& type)
{
    // A text gets one terminator and a four-byte integer four zeros. Types of varying size get no
    // bytes, because sizeOf gives 0 for them.
    return Bytes(type.kind == TypeKind::String ? type.base->size : sizeOf(type));
}

Bytes storedText(std::string_view utf8)
{
    return toStored(dictionary().typeNamed("UTF16String"), encoded(MXF::SDK::Platform::stringToWstring(utf8)));
}

std::string textOfStored(ByteView stored)
{
    std::wstring text;
    MXF::SDK::Metadata::Coding<std::wstring>::decode(fromStored(dictionary().typeNamed("UTF16String"), stored), text);
    return MXF::SDK::Platform::wstringToString(text);
}

} // namespace Moravel14::Zuvo::Generic::Storage
