/*
 * Stores, copies, checks and prints trees of typed values. The free setters test the node and the
 * array before anything reaches the node's maps, and the getters compare the stored type with a
 * sample value, so that the `std::get` in the header's templates cannot fail. The member functions
 * `SetField` and `Set` skip those tests. Copying and printing both walk a node in the same order:
 * fields, entries, then children by recursion.
 */
#include "platform/Codecs/Kestrix/Node.h"

#include <bit>
#include <cstdio>

namespace codecs {
namespace {

/// In the order of `KXVariant`'s types.
constexpr std::uint32_t podTypes[] = {fourcc("vui1"), fourcc("vui4"), fourcc("vsi4"), fourcc("vui8"), fourcc("vfcc"),
                                      fourcc("vrat"), fourcc("vuid"), fourcc("vstr"), fourcc("aui1"), fourcc("aui8")};
// This catches a wrong count only. Two swapped codes would still compile, and `podType` would then
// report the wrong type for both.
static_assert(std::size(podTypes) == std::variant_size_v<KXVariant>);

std::string failedExpectation(const std::string& condition)
{
    return "NIB_EXPECT_TRUE( " + condition + " )\n";
}

// `function` is the public name that the caller used; it opens the message, because the source
// location recorded here is that of the throw below.
template <class T>
T& expectNotNull(const UzoPtr<T>& node, const char* function)
{
    if (!node)
        throw NIBException(UzoResult_NullPointer, "NIB_EXPECT_NOTNULL failed", function);
    return *node;
}

// Array codes start with 'a' and single values with 'v', and the first character sits in the top
// byte: "aui8" >> 24 gives 'a'.
bool isArray(const KXVariant& value)
{
    return podType(value) >> 24 == 'a';
}

// Passes the value through, so that a setter can test and store it in one expression. A throw
// comes before the store and leaves an earlier value under the same key as it was. Only the two
// vector types are tested; an empty string is accepted.
KXVariant expectNotEmpty(KXVariant value)
{
    const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&value);
    const auto* words = std::get_if<std::vector<std::uint64_t>>(&value);
    if ((bytes && bytes->empty()) || (words && words->empty()))
        throw NIBException(UzoResult_NotFound, failedExpectation("arr.size() > 0"), "set");
    return value;
}

// Only the type of `like` counts, not its content. The result refers to `value`, never to `like`,
// which the header's templates pass as a temporary.
const KXVariant& expectType(const KXVariant& value, const KXVariant& like)
{
    if (value.index() == like.index())
        return value;
    if (isArray(like))
        throw NIBException(KXResult_WrongType, failedExpectation("v->PodType() == detail::array_traits<T>::pod_id"),
                           "get_array");
    throw NIBException(KXResult_WrongType, failedExpectation("v->PodType() == detail::value_traits<T>::pod_id"),
                       "get_value");
}

// Leaves out the node's own key, which `kxnode` or `AddChild` has already given to `copy`.
// Children are made anew in the same order, so `FindChild` picks the matching child among
// duplicates in the copy too.
void copyInto(IKXNode& copy, const IKXNode& node)
{
    for (const auto& [key, value] : node.Fields())
        copy.SetField(key, value);
    for (const auto& [path, value] : node.Entries())
        copy.Set(path, value);
    for (const auto& child : node.Children())
        copyInto(*copy.AddChild(child->Key()), *child);
}

std::string escaped(std::string_view text)
{
    std::string result;
    // The byte must be unsigned: as a signed char, 200 would be written as -56.
    for (const unsigned char c : text) {
        if (c < ' ' || c > '~' || std::string_view("<>&\"").find(static_cast<char>(c)) != std::string_view::npos)
            result += "&#" + std::to_string(c) + ';';
        else
            result += static_cast<char>(c);
    }
    return result;
}

// The visitor needs an overload for every type of `KXVariant`, or `std::visit` does not compile. A
// `std::uint8_t` is promoted by `std::to_string` and so appears as a number, not as a character.
struct ValueText {
    std::string operator()(std::integral auto number) const { return std::to_string(number); }
    std::string operator()(kxfourcc_t code) const { return escaped(fourccText(code)); }
    std::string operator()(const kxstring_t& text) const { return escaped(text); }
    std::string operator()(rational_t ratio) const
    {
        return std::to_string(ratio.numerator) + '/' + std::to_string(ratio.denominator);
    }

    std::string operator()(const _uzoUID& uid) const
    {
        std::string text;
        for (const std::uint8_t byte : std::bit_cast<std::array<std::uint8_t, 16>>(uid)) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02x", byte);
            text += digits;
        }
        return text;
    }

    template <class T>
    std::string operator()(const std::vector<T>& numbers) const
    {
        std::string text;
        // Each number adds at least one digit, so the text is empty only before the first: {1, 2}
        // gives "1 2".
        for (const T number : numbers)
            text += (text.empty() ? "" : " ") + std::to_string(number);
        return text;
    }
};

void appendXml(std::string& xml, const IKXNode& node, const std::string& indent)
{
    const auto appendValue = [&](const std::string& key, const KXVariant& value) {
        xml += indent + "  <value key=\"" + escaped(key) + "\" type=\"" + fourccText(podType(value)) + "\">" +
               std::visit(ValueText{}, value) + "</value>\n";
    };
    // A key of 0 is written as an empty string, since its four zero bytes would otherwise show as
    // four character references.
    xml += indent + "<node key=\"" + (node.Key() != 0 ? escaped(fourccText(node.Key())) : "") + "\">\n";
    for (const auto& [key, value] : node.Fields())
        appendValue(fourccText(key), value);
    for (const auto& [path, value] : node.Entries())
        appendValue(path, value);
    for (const auto& child : node.Children())
        appendXml(xml, *child, indent + "  ");
    xml += indent + "</node>\n";
}

} // namespace

// The narrowing casts keep the low eight bits, so no masks are needed: 0x76756934 gives "vui4".
// The result has four characters even if some bytes are zero.
std::string fourccText(std::uint32_t code)
{
    return {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
            static_cast<char>(code)};
}

std::uint32_t podType(const KXVariant& value)
{
    return podTypes[value.index()];
}

NIBException::NIBException(UzoResult result, const std::string& check, const char* function, std::source_location where)
    : std::logic_error(check), rc(static_cast<std::uint32_t>(result)),
      m_text(std::string(function) + ", " + where.file_name() + ':' + std::to_string(where.line()) + " -> " + check)
{
}

// The list keeps the child as const, so the returned pointer is the one to fill it through. Keys
// may repeat.
NIBPtr<IKXNode> IKXNode::AddChild(std::uint32_t key)
{
    NIBPtr<IKXNode> child = kxnode(key);
    m_children.emplace_back(child);
    return child;
}

ConstNIBPtr<IKXNode> IKXNode::FindChild(std::uint32_t key) const
{
    for (const auto& child : m_children)
        if (child->Key() == key)
            return child;
    return nullptr;
}

NIBPtr<IKXNode> kxnode(std::uint32_t key)
{
    return Jovix::Uzo::makeComponent<IKXNode>(key);
}

NIBPtr<IKXNode> nib_clone(const ConstNIBPtr<IKXNode>& node)
{
    NIBPtr<IKXNode> copy = kxnode(node->Key());
    copyInto(*copy, *node);
    return copy;
}

std::string to_xml(const ConstNIBPtr<IKXNode>& node)
{
    std::string xml;
    appendXml(xml, *node, "");
    return xml;
}

NIBPtr<IKXNode> kxnode_add_child(const NIBPtr<IKXNode>& node, std::uint32_t key)
{
    return expectNotNull(node, "kxnode_add_child").AddChild(key);
}

void detail::setField(const NIBPtr<IKXNode>& node, std::uint32_t key, KXVariant value)
{
    expectNotNull(node, "kxnode_new_field").SetField(key, expectNotEmpty(std::move(value)));
}

void detail::setEntry(const NIBPtr<IKXNode>& node, const std::string& path, KXVariant value)
{
    expectNotNull(node, "kxdict_set").Set(path, expectNotEmpty(std::move(value)));
}

const KXVariant& detail::field(const ConstNIBPtr<IKXNode>& node, std::uint32_t key, const KXVariant& like)
{
    const auto& fields = expectNotNull(node, "kxnode_get_field").Fields();
    const auto found = fields.find(key);
    if (found == fields.end())
        throw NIBException(UzoResult_NotFound, "NIB_CHECK(p->GetField(key, elem.outArg())) failed", "kxnode_get_field");
    return expectType(found->second, like);
}

// Unlike `field`, this reports a value of another type as `UzoResult_NotFound`: an entry stored as
// "vui4" but read as "vui8" counts as missing.
const KXVariant& detail::entry(const ConstNIBPtr<IKXNode>& node, const std::string& path, const KXVariant& like)
{
    const auto& entries = expectNotNull(node, "kxdict_get_value").Entries();
    const auto found = entries.find(path);
    if (found == entries.end() || found->second.index() != like.index())
        throw NIBException(
            UzoResult_NotFound,
            failedExpectation("dict->Get(fieldKey.c_str(), detail::value_traits<T>::pod_id, v.outArg())"),
            "kxdict_get_value");
    return found->second;
}

} // namespace codecs
