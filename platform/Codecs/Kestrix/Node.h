#pragma once

#include "platform/Components/Component.h"

#include <cstdint>
#include <map>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

template <class T>
using NIBPtr = UzoPtr<T>;
template <class T>
using ConstNIBPtr = UzoPtr<const T>;

namespace codecs {

/// Four characters as a number, the first in the most significant byte.
constexpr std::uint32_t fourcc(const char (&text)[5])
{
    std::uint32_t code = 0;
    for (int i = 0; i < 4; ++i)
        code = code << 8 | static_cast<unsigned char>(text[i]);
    return code;
}

std::string fourccText(std::uint32_t code);

struct kxfourcc_t {
    std::uint32_t code;

    constexpr operator std::uint32_t() const { return code; }
};

struct rational_t {
    std::int32_t numerator;
    std::int32_t denominator;

    friend bool operator==(const rational_t&, const rational_t&) = default;
};

using kxstring_t = std::string;

using KXVariant = std::variant<std::uint8_t, std::uint32_t, std::int32_t, std::uint64_t, kxfourcc_t, rational_t,
                               _uzoUID, kxstring_t, std::vector<std::uint8_t>, std::vector<std::uint64_t>>;

/// The code of the stored type, such as "vui4".
std::uint32_t podType(const KXVariant& value);

inline constexpr UzoResult KXResult_WrongType = static_cast<UzoResult>(0xA000000B);
inline constexpr UzoResult KXResult_NotAvailable = static_cast<UzoResult>(0xA0000068);

/// A failure of the node functions below. `what` is "function, file:line -> failed check".
class NIBException : public std::logic_error {
public:
    NIBException(UzoResult result, const std::string& check, const char* function,
                 std::source_location where = std::source_location::current());

    const char* what() const noexcept override { return m_text.c_str(); }

    std::uint32_t rc;

private:
    std::string m_text;
};

class IKXNode;
using KXNodeList = std::vector<ConstNIBPtr<IKXNode>>;

/// A tree that describes a format, a query or a configuration: fields by four-character key, entries by name, and
/// children. Made by `kxnode`. Many threads may read a node that nobody changes.
class IKXNode : public Jovix::Uzo::_cUzoUnknown {
public:
    explicit IKXNode(std::uint32_t key) : m_key(key) {}

    std::uint32_t Key() const { return m_key; }

    const std::map<std::uint32_t, KXVariant>& Fields() const { return m_fields; }
    bool HasField(std::uint32_t key) const { return m_fields.contains(key); }
    void SetField(std::uint32_t key, KXVariant value) { m_fields.insert_or_assign(key, std::move(value)); }

    const std::map<std::string, KXVariant>& Entries() const { return m_entries; }
    void Set(const std::string& path, KXVariant value) { m_entries.insert_or_assign(path, std::move(value)); }
    void SetString(const std::string& path, std::string_view text) { Set(path, kxstring_t(text)); }

    const KXNodeList& Children() const { return m_children; }
    NIBPtr<IKXNode> AddChild(std::uint32_t key);
    /// The first child with the key, or an empty pointer.
    ConstNIBPtr<IKXNode> FindChild(std::uint32_t key) const;

    /// The field or entry, if it is there and has this type.
    template <class T>
    std::optional<T> Find(std::uint32_t key) const
    {
        return findIn<T>(m_fields, key);
    }
    template <class T>
    std::optional<T> Find(const std::string& path) const
    {
        return findIn<T>(m_entries, path);
    }

private:
    template <class T, class Map>
    static std::optional<T> findIn(const Map& values, const typename Map::key_type& key)
    {
        const auto found = values.find(key);
        const T* value = found == values.end() ? nullptr : std::get_if<T>(&found->second);
        return value ? std::optional<T>(*value) : std::nullopt;
    }

    std::uint32_t m_key;
    std::map<std::uint32_t, KXVariant> m_fields;
    std::map<std::string, KXVariant> m_entries;
    KXNodeList m_children;
};

NIBPtr<IKXNode> kxnode(std::uint32_t key = 0);

/// A copy that shares nothing with `node`.
NIBPtr<IKXNode> nib_clone(const ConstNIBPtr<IKXNode>& node);

/// The tree as text, for the log.
std::string to_xml(const ConstNIBPtr<IKXNode>& node);

NIBPtr<IKXNode> kxnode_add_child(const NIBPtr<IKXNode>& node, std::uint32_t key);

namespace detail {

void setField(const NIBPtr<IKXNode>& node, std::uint32_t key, KXVariant value);
void setEntry(const NIBPtr<IKXNode>& node, const std::string& path, KXVariant value);
/// Both throw unless the value is there and has the type of `like`.
const KXVariant& field(const ConstNIBPtr<IKXNode>& node, std::uint32_t key, const KXVariant& like);
const KXVariant& entry(const ConstNIBPtr<IKXNode>& node, const std::string& path, const KXVariant& like);

template <class T, class V>
KXVariant stored(const V& value)
{
    if constexpr (std::is_same_v<V, std::vector<T>>)
        return value;
    else if constexpr (std::is_same_v<T, kxfourcc_t>)
        return kxfourcc_t{static_cast<std::uint32_t>(value)};
    else
        return static_cast<T>(value);
}

} // namespace detail

// `T` is the stored type, one of `KXVariant`'s; a vector of `T` is stored as an array and must not be empty.
// An empty node, a missing value and a value of another type throw `NIBException`.

template <class T, class V>
void kxnode_set(const NIBPtr<IKXNode>& node, std::uint32_t key, const V& value)
{
    detail::setField(node, key, detail::stored<T>(value));
}

template <class T, class V>
void kxdict_set(const NIBPtr<IKXNode>& node, const std::string& path, const V& value)
{
    detail::setEntry(node, path, detail::stored<T>(value));
}

template <class T>
T kxnode_get_value(const ConstNIBPtr<IKXNode>& node, std::uint32_t key)
{
    return std::get<T>(detail::field(node, key, T{}));
}

template <class T>
std::vector<T> kxnode_get_array(const ConstNIBPtr<IKXNode>& node, std::uint32_t key)
{
    return kxnode_get_value<std::vector<T>>(node, key);
}

template <class T>
T kxdict_get_value(const ConstNIBPtr<IKXNode>& node, const std::string& path)
{
    return std::get<T>(detail::entry(node, path, T{}));
}

} // namespace codecs
