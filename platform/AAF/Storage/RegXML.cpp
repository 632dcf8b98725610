/*
 * Writes metadata sets as Reg-XML text, either a whole document from the preface or a fragment
 * from one set. A set becomes an element with its instance ID and properties; owned sets are
 * nested in the element of the property that owns them. Other values are first tried as plain text
 * by the kind of their type, and are split into fields or items, each written the same way, if
 * they have none. The writer keeps the text, the depth and the sets already written, so it serves
 * for one output.
 */
#include "platform/AAF/Storage/RegXML.h"

#include "platform/AAF/Mobs/MobAttribute.h"
#include "platform/AAF/Storage/StoredValues.h"
#include "platform/AAF/Types/Exceptions.h"
#include "platform/MXF/KLV/Keys.h"
#include "platform/MXF/KLV/LocalSet.h"
#include "platform/MXF/Types/Platform.h"

#include <cstdio>
#include <unordered_set>
#include <utility>

namespace Moravel14::Zuvo::Generic::Storage {
namespace {

using MXF::SDK::DataIO::ByteReader;
using MXF::SDK::Platform::wstringToString;
using MXF::SDK::Types::StringRepresentation;

// The leading space lets it follow an element's name directly.
constexpr std::string_view aafNamespace = " xmlns:aaf=\"http://www.smpte-ra.org/reg/395/2014/13/1/aaf\"";

/// Characters that XML 1.0 cannot hold are written as ST 2001-1 escapes them.
std::string escaped(const std::wstring& text)
{
    std::wstring result;
    for (const wchar_t character : text) {
        // A carriage return is not in this range, but the branch below catches it before the test
        // for forbidden characters. It is written as "&#13;" because an XML parser would turn a
        // bare one into a line feed. An ampersand becomes "&#38;".
        const bool isAllowed = (character >= L' ' || character == L'\t' || character == L'\n') && character != 0xFFFE &&
                               character != 0xFFFF;
        if (character == L'&' || character == L'<' || character == L'>' || character == L'\r')
            result += L"&#" + std::to_wstring(character) + L";";
        else if (!isAllowed)
            result += L"$#x" + MXF::SDK::Platform::stringToWstring(hexadecimal(character)) + L";";
        else
            result += character;
    }
    return wstringToString(result);
}

template <class Identifier>
std::string urnOf(const Identifier& identifier)
{
    return wstringToString(identifier.toString(StringRepresentation::URN));
}

std::string hexOf(ByteView bytes)
{
    return wstringToString(formatIdentifier(bytes, StringRepresentation::PlainHex, {}));
}

std::string auidText(const UniversalLabel& label)
{
    // A SMPTE label is written in the order it has. Another identifier is a UUID held with its
    // eight-byte halves exchanged, so they are changed back first.
    return MXF::SDK::KLV::isSMPTEKey(label) ? urnOf(label) : urnOf(withHalvesExchanged(label.bytes()));
}

// Integers of every stored width are decoded through this as 64-bit values, so `decode` has to
// take fewer than eight bytes.
template <class Value>
Value decoded(ByteView bytes)
{
    Value value{};
    MXF::SDK::Metadata::Coding<Value>::decode(bytes, value);
    return value;
}

std::string timeStampText(const MXF::SDK::Types::TimeStamp& time)
{
    char text[48];
    // The fraction is counted in steps of four milliseconds: 62 gives ".248". A usual time takes
    // 24 characters, well within the buffer.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", time.year, time.month, time.day, time.hour,
                  time.minute, time.second, 4 * time.quarterMilliseconds);
    return text;
}

std::string enumerationText(const TypeDefinition& type, ByteView bytes)
{
    // Read without a sign, so that a single byte FF is 255 and not -1. A value that no member has
    // is written as its number.
    const auto value = static_cast<std::int64_t>(decoded<std::uint64_t>(bytes));
    for (const TypeDefinition::Member& member : type.members) {
        if (member.value == value)
            return std::string(member.name);
    }
    return std::to_string(value);
}

/// Of the records and arrays that have a notation of their own.
std::optional<std::string> compoundText(const TypeDefinition& type, ByteView bytes)
{
    ByteReader reader(bytes);
    // The kind says just that these are records or arrays, so the name has to decide. An AUID may
    // need its halves exchanged, while a UUID is written as it is.
    if (type.name == "AUID")
        return auidText(reader.identifier<UniversalLabel>());
    if (type.name == "UUID")
        return urnOf(reader.identifier<UUID>());
    if (type.name == "PackageIDType")
        return urnOf(reader.identifier<MXF::SDK::Types::UMID32>());
    if (type.name == "TimeStamp")
        return timeStampText(decoded<MXF::SDK::Types::TimeStamp>(bytes));
    if (type.name == "DataValue")
        return hexOf(bytes);
    if (type.name == "Rational" || type.name == "VersionType") {
        // Both types consist of two terms of equal width, so halving serves for either: 25 and 1
        // give "25/1" as a Rational, 1 and 2 give "1.2" as a VersionType.
        const std::size_t termSize = bytes.size() / 2;
        return std::to_string(decoded<std::int64_t>(bytes.first(termSize))) + (type.name == "Rational" ? "/" : ".") +
               std::to_string(decoded<std::int64_t>(bytes.last(termSize)));
    }
    return std::nullopt;
}

std::string indirectText(ByteView bytes)
{
    const std::optional<MobAttribute::Value> value = decodeIndirect(bytes);
    // What cannot be decoded is still written, as hex digits, so that the bytes are not lost.
    if (!value)
        return hexOf(bytes);
    const auto* number = std::get_if<std::int64_t>(&*value);
    return number ? std::to_string(*number) : escaped(std::get<std::wstring>(*value));
}

/// Nothing for a value that is made of elements.
std::optional<std::string> textOf(const TypeDefinition& type, ByteView bytes)
{
    switch (type.kind) {
    case TypeKind::UnsignedInteger:
    case TypeKind::Character: return std::to_string(decoded<std::uint64_t>(bytes));
    case TypeKind::SignedInteger: return std::to_string(decoded<std::int64_t>(bytes));
    case TypeKind::Enumeration: return enumerationText(type, bytes);
    case TypeKind::ExtendibleEnumeration:
    // Both kinds are written as their base type, which may itself be a rename; the recursion goes
    // down to a type with a notation.
    case TypeKind::Rename: return textOf(*type.base, bytes);
    case TypeKind::String:
        // The size of the base character tells 8-bit text from wide text. Both are escaped,
        // because `leaf` writes its text as it stands.
        return escaped(type.base->size == 1 ? MXF::SDK::Platform::stringToWstring(decoded<std::string>(bytes))
                                            : decoded<std::wstring>(bytes));
    case TypeKind::WeakReference:
        return textOf(dictionary().typeNamed(bytes.size() == MobID::length() ? "PackageIDType" : "AUID"), bytes);
    case TypeKind::Indirect: return indirectText(bytes);
    case TypeKind::Record:
    case TypeKind::FixedArray:
    case TypeKind::VariableArray:
    case TypeKind::Set: return compoundText(type, bytes);
    // Types without a notation here appear as hex digits, so nothing is returned just for
    // compounds that `writeValue` can take apart.
    default: return hexOf(bytes);
    }
}

class Writer {
public:
    std::string write(const Structural::Preface& preface)
    {
        m_text.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<aaf:AAF").append(aafNamespace).append(">\n");
        // The outermost element is written by hand at depth 0, so its content starts at 1. It
        // carries the namespace, and the first set must not repeat it.
        m_depth = 1;
        writeSet(preface);
        return std::move(m_text) + "</aaf:AAF>\n";
    }

    std::string writeElement(const MetadataSet& set)
    {
        // A fragment has no enclosing element, so its first one declares the namespace. A set
        // without a definition gives an empty string.
        m_rootAttributes = aafNamespace;
        writeSet(set);
        return std::move(m_text);
    }

private:
    void writeSet(const MetadataSet& set)
    {
        constexpr std::size_t deepest = 200;
        // A set is written at its first place only, which also ends a circle of references. Sets
        // without a definition have no name for an element.
        if (!set.definition() || !m_written.insert(&set).second)
            return;
        // An owned set lies two levels below its owner, with the property's element between them.
        // From the preface at depth 1, the set 99 steps down is at 199 and passes; the next one,
        // at 201, throws.
        if (m_depth > deepest)
            throw Exceptions::InvalidFile(L"The objects of the file are nested too deeply.");

        const auto* package = dynamic_cast<const Structural::GenericPackage*>(&set);
        const std::string uid =
            package && package->packageUID() ? " aaf:uid=\"" + urnOf(*package->packageUID()) + "\"" : "";
        element(set.definition()->symbol, uid, [&] {
            // Stands before the loop, so the instance ID comes ahead of the properties.
            leaf("InstanceID", urnOf(set.instanceUID()));
            for (const Element& property : set.elements()) {
                if (property.definition)
                    writeProperty(set, property);
            }
        });
    }

    void writeProperty(const MetadataSet& set, const Element& property)
    {
        const PropertyDefinition& definition = *property.definition;
        const auto* preface = dynamic_cast<const Structural::Preface*>(&set);
        // The primary package is given by its mob ID, not by the reference that the preface holds,
        // so this case must come before the general ones.
        if (preface && &definition == &preface->primaryPackage.definition()) {
            leaf(definition.symbol, urnOf(primaryMobID(*preface).umid()));
        } else if (definition.type->ownsSets()) {
            element(definition.symbol, {}, [&] {
                for (const MetadataSet* child : set.children(property))
                    writeSet(*child);
            });
        } else if (!property.value.empty() || definition.type->kind == TypeKind::String) {
            // An empty string is a value of its own and gives an empty element. Other kinds need
            // bytes to decode, so they are left out when empty.
            writeValue(definition.symbol, *definition.type, property.value);
        }
    }

    void writeValue(std::string_view name, const TypeDefinition& type, ByteView bytes)
    {
        if (const std::optional<std::string> text = textOf(type, bytes))
            return leaf(name, *text);
        // Fields and items come back to this method, so a record within an array is taken apart in
        // turn.
        element(name, {}, [&] { type.kind == TypeKind::Record ? writeFields(type, bytes) : writeItems(type, bytes); });
    }

    /// The last field takes what is left, for it may be an array or wider than its type.
    void writeFields(const TypeDefinition& record, ByteView bytes)
    {
        ByteReader reader(bytes);
        for (const TypeDefinition::Member& field : record.members) {
            const bool isLast = &field == &record.members.back();
            // Fields are read in the order of the members, and those before the last need a type
            // of fixed size, since nothing in the bytes separates them.
            writeValue(field.name, *field.type, reader.bytes(isLast ? reader.remaining() : sizeOf(*field.type)));
        }
    }

    void writeItems(const TypeDefinition& array, ByteView bytes)
    {
        ByteReader reader(bytes);
        // A batch begins with the count and size of its elements. They are read past here, as the
        // loop below goes by the type and the bytes left.
        if (array.isCollection() && !isBareArray(array))
            MXF::SDK::KLV::BatchHeader::read(reader);
        const std::size_t size =
            array.base->kind == TypeKind::WeakReference ? UniversalLabel::size() : sizeOf(*array.base);
        // A size of zero would never use up the bytes, so it writes nothing. A rest shorter than
        // one item is left: 40 bytes with items of 16 give two.
        while (size != 0 && reader.remaining() >= size)
            writeValue(array.base->name, *array.base, reader.bytes(size));
    }

    template <class WriteContent>
    void element(std::string_view name, std::string_view attributes, WriteContent writeContent)
    {
        indent()
            .append("<aaf:")
            .append(name)
            .append(std::exchange(m_rootAttributes, {}))
            .append(attributes)
            .append(">\n");
        ++m_depth;
        // The content is written between the two tags into the same text, so `name` must stay
        // valid until the closing tag.
        writeContent();
        --m_depth;
        indent().append("</aaf:").append(name).append(">\n");
    }

    // Neither escapes nor checks the text: whoever passes free text has to call `escaped` first.
    void leaf(std::string_view name, std::string_view text)
    {
        indent()
            .append("<aaf:")
            .append(name)
            .append(std::exchange(m_rootAttributes, {}))
            .append(">")
            .append(text)
            .append("</aaf:")
            .append(name)
            .append(">\n");
    }

    // Gives back the whole text, so that the caller can append the tag right after the two spaces
    // per level.
    std::string& indent() { return m_text.append(2 * m_depth, ' '); }

    std::string m_text;
    std::string_view m_rootAttributes; ///< Those of the first element written.
    std::size_t m_depth = 0;
    // Compared by address, so the sets must stay in place while the writer runs.
    std::unordered_set<const MetadataSet*> m_written;
};

} // namespace

std::string writeRegXML(const Structural::Preface& preface)
{
    return Writer().write(preface);
}

std::string writeRegXMLElement(const MetadataSet& set)
{
    // A new writer for each call, so a set written in an earlier fragment is written again here.
    return Writer().writeElement(set);
}

} // namespace Moravel14::Zuvo::Generic::Storage
