/*
 * Translates between the tagged values of a package and attributes that have a group, a name and
 * an integer or text value. `readAttributes` goes through the user comments and then the
 * attributes, and `decodeIndirect` unpacks their values; `addAttribute` does the reverse with
 * `encodeIndirect`. A packed value is a byte order mark, a type ID and the value's bytes. Both
 * byte orders are read, but only little-endian is written.
 */
#include "platform/AAF/Mobs/MobAttribute.h"

#include "platform/AAF/Storage/StoredValues.h"
#include "platform/MXF/DataIO/ByteWriter.h"

#include <utility>

namespace Moravel14::Zuvo::Generic {
namespace {

using MXF::SDK::Metadata::Coding;

constexpr wchar_t groupSeparator = L':';
constexpr std::uint8_t bigEndian = 'B';
constexpr std::size_t indirectHeaderSize = 1 + UniversalLabel::size();

// The type follows from the value: 5 is stored as Int32, 3000000000, which does not fit, as Int64,
// and text as UTF16String. The value is first encoded as for MXF and then brought into the stored
// form, which `decodeIndirect` undoes in the opposite order.
Bytes encodeIndirect(const MobAttribute::Value& value)
{
    const auto* number = std::get_if<std::int64_t>(&value);
    const bool isNarrow = number && std::in_range<std::int32_t>(*number);
    const TypeDefinition& type = dictionary().typeNamed(isNarrow ? "Int32" : number ? "Int64" : "UTF16String");
    const Bytes mxfValue = isNarrow ? encoded(static_cast<std::int32_t>(*number))
                           : number ? encoded(*number)
                                    : encoded(std::get<std::wstring>(value));
    Bytes bytes;
    MXF::SDK::DataIO::ByteWriter(bytes)
        .u8(Storage::littleEndian)
        .bytes(Storage::storedAUID(type.label))
        .bytes(Storage::toStored(type, mxfValue));
    return bytes;
}

/// A big-endian value names its type by an AUID or by a plain label.
const TypeDefinition* typeOfIndirect(std::uint8_t byteOrder, ByteView id)
{
    if (byteOrder == Storage::littleEndian)
        return dictionary().findType(Storage::labelOfAUID(id));
    const UniversalLabel label(id.data());
    const TypeDefinition* type = dictionary().findType(label);
    // The ID is tried as it stands first, and with its halves exchanged only if the dictionary
    // does not know it.
    return type ? type : dictionary().findType(withHalvesExchanged(label.bytes()).bytes());
}

template <class Decoded>
std::optional<MobAttribute::Value> decodedAs(ByteView bytes)
{
    Decoded value{};
    if (!Coding<Decoded>::decode(bytes, value))
        return std::nullopt;
    if constexpr (std::is_integral_v<Decoded>)
        return static_cast<std::int64_t>(value);
    else
        return value;
}

} // namespace

std::optional<MobAttribute::Value> decodeIndirect(ByteView bytes)
{
    // The size is tested first because the mark and the type ID are read without further checks. A
    // value of no bytes passes here and is left to the decoder.
    if (bytes.size() < indirectHeaderSize || (bytes[0] != Storage::littleEndian && bytes[0] != bigEndian))
        return std::nullopt;
    const TypeDefinition* type = typeOfIndirect(bytes[0], bytes.subspan(1, UniversalLabel::size()));
    // A renamed type is judged by the type it is based on, so a renamed integer is read as an
    // integer.
    if (type && type->kind == TypeKind::Rename)
        type = type->base;
    const bool isText = type == &dictionary().typeNamed("UTF16String");
    // Past this test `type` is not null, which the conversion and the choice of decoder below
    // need.
    if (!isText && !(type && (type->kind == TypeKind::SignedInteger || type->kind == TypeKind::UnsignedInteger)))
        return std::nullopt;

    Bytes value(bytes.begin() + indirectHeaderSize, bytes.end());
    // The decoders take the MXF form, so only a little-endian value has to be converted.
    if (bytes[0] == Storage::littleEndian)
        value = Storage::fromStored(*type, value);
    if (isText)
        return decodedAs<std::wstring>(value);
    return type->kind == TypeKind::SignedInteger ? decodedAs<std::int64_t>(value) : decodedAs<std::uint64_t>(value);
}

std::vector<MobAttribute> readAttributes(const Structural::GenericPackage& package)
{
    std::vector<MobAttribute> attributes;
    const auto add = [&](std::wstring_view group, std::wstring_view name, const Structural::TaggedValue& tagged) {
        // A tagged value without an indirect value becomes an empty stream, which `decodeIndirect`
        // turns down. Like one of a type that it does not read, it is left out of the result
        // without an error.
        const MXF::SDK::Types::DataStream indirect = tagged.indirectValue().value_or(MXF::SDK::Types::DataStream());
        if (std::optional<MobAttribute::Value> value = decodeIndirect(indirect.bytes()))
            attributes.push_back({std::wstring(group), std::wstring(name), std::move(*value)});
    };
    for (const Structural::TaggedValue* comment : package.userComments())
        add(userAttributeGroup, comment->name().value_or(L""), *comment);
    for (const Structural::TaggedValue* attribute : package.attributes()) {
        const std::wstring name = attribute->name().value_or(L"");
        // The first separator splits the name, so "a:b:c" gives the group "a" and the name "b:c".
        // A name without one gets an empty group.
        if (const std::size_t split = name.find(groupSeparator); split != name.npos)
            add(name.substr(0, split), name.substr(split + 1), *attribute);
        else
            add({}, name, *attribute);
    }
    return attributes;
}

// User comments are stored under their bare name, since the list they are in already tells their
// group. Other groups are put before the name, and must not contain the separator if
// `readAttributes` is to return them unchanged. An attribute of the same name is not looked for,
// so adding one twice stores two.
void addAttribute(Structural::GenericPackage& package, const MobAttribute& attribute)
{
    const bool isComment = attribute.group == userAttributeGroup;
    auto& tagged = package.owner().create<Structural::TaggedValue>();
    tagged.name(isComment || attribute.group.empty() ? attribute.name
                                                     : attribute.group + groupSeparator + attribute.name);
    tagged.indirectValue(MXF::SDK::Types::DataStream(encodeIndirect(attribute.value)));
    (isComment ? package.userComments : package.attributes).append(tagged);
}

} // namespace Moravel14::Zuvo::Generic
