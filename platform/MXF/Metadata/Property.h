#pragma once

#include "platform/MXF/Metadata/Values.h"

#include <optional>
#include <string_view>
#include <type_traits>

namespace MXF::SDK::MetaMetadata {
struct PropertyDefinition;
}

namespace MXF::SDK::Metadata {

class MetadataSet;

/// A typed view of one property of a set, declared as a member of the set's class with the property's register
/// symbol. It holds nothing itself: the value lives in the set, as the bytes that a file has for it.
/// Reading a value of a length that cannot be right throws `InvalidLength`.
class PropertyView {
public:
    PropertyView(MetadataSet* set, std::string_view symbol);
    PropertyView(const PropertyView&) = delete;
    PropertyView& operator=(const PropertyView&) = delete;

    const MetaMetadata::PropertyDefinition& definition() const { return m_definition; }
    bool isPresent() const { return stored() != nullptr; }

    /// Makes the property absent.
    void clear();

protected:
    const Bytes* stored() const;
    void store(Bytes value);

    /// For arrays and batches. `item` gives nothing beyond the end; `items` gives them all, for the cost of one.
    std::size_t itemCount() const;
    std::optional<ByteView> item(std::size_t index) const;
    std::vector<ByteView> items() const;
    void insertItem(std::size_t index, ByteView item);
    void removeItem(std::size_t index);
    void storeNoItems(std::size_t itemSize);

    MetadataSet* resolve(ByteView instanceUID) const;
    Bytes referenceTo(const MetadataSet& target) const;

    template <class T, class Coder>
    T decoded(ByteView bytes) const
    {
        T value{};
        if (!Coder::decode(bytes, value))
            throwBadLength(bytes.size());
        return value;
    }

private:
    struct Items;

    /// Throws `InvalidLength`, naming the property, for a value too short for its items.
    Items checkedItems() const;
    [[noreturn]] void throwBadLength(std::size_t length) const;

    MetadataSet& m_set;
    const MetaMetadata::PropertyDefinition& m_definition;
};

/// A single value: `set.width()` reads it, `set.width(1920)` writes it, `set.width(std::nullopt)` removes it.
template <class T, class Coder = Coding<T>>
class Property : public PropertyView {
public:
    using Value = T;
    using PropertyView::PropertyView;

    std::optional<T> operator()() const
    {
        // Some writers give a property for which they have no value the length 0.
        constexpr bool mayBeEmpty = requires(T value)
        {
            value.empty();
        };
        const Bytes* bytes = stored();
        if (!bytes || (bytes->empty() && !mayBeEmpty))
            return std::nullopt;
        return decoded<T, Coder>(*bytes);
    }

    void operator()(const std::optional<T>& value) { value ? store(Coder::encode(*value)) : clear(); }
};

/// An array or batch of values of one size.
template <class T>
class ArrayProperty : public PropertyView {
public:
    using PropertyView::PropertyView;

    std::size_t count() const { return itemCount(); }

    /// All items; none if the property is absent.
    std::vector<T> operator()() const
    {
        std::vector<T> values;
        for (const ByteView bytes : items())
            values.push_back(decoded<T, Coding<T>>(bytes));
        return values;
    }

    /// One item; nothing beyond the end.
    std::optional<T> operator()(std::size_t index) const
    {
        const std::optional<ByteView> bytes = item(index);
        return bytes ? std::optional<T>(decoded<T, Coding<T>>(*bytes)) : std::nullopt;
    }

    /// Leaves the property present, even without items.
    void assign(const std::vector<T>& values)
    {
        storeNoItems(Coding<T>::encode(T{}).size());
        for (const T& value : values)
            append(value);
    }

    void insert(std::size_t index, const T& value) { insertItem(index, Coding<T>::encode(value)); }
    void append(const T& value) { insert(count(), value); }
    void remove(std::size_t index) { removeItem(index); }
};

/// A reference, strong or weak, to another set of the same metadata. It reads as null if it is absent, if its target
/// is missing, or if that is not a T.
template <class T>
class Reference : public PropertyView {
public:
    using PropertyView::PropertyView;

    T* operator()() const
    {
        const Bytes* bytes = stored();
        return bytes ? dynamic_cast<T*>(resolve(*bytes)) : nullptr;
    }

    void operator()(const T* target) { target ? store(referenceTo(*target)) : clear(); }
};

/// An array or batch of references.
template <class T>
class References : public PropertyView {
public:
    using PropertyView::PropertyView;

    /// Includes the references that cannot be resolved.
    std::size_t count() const { return itemCount(); }

    /// The targets that can be resolved.
    std::vector<T*> operator()() const { return ofClass<T>(); }

    /// Whether the reference leads to a set of the metadata, of whatever class.
    bool leadsToSet(std::size_t index) const
    {
        const std::optional<ByteView> bytes = item(index);
        return bytes && resolve(*bytes);
    }

    /// Null beyond the end and for a reference that cannot be resolved.
    T* operator()(std::size_t index) const
    {
        const std::optional<ByteView> bytes = item(index);
        return bytes ? dynamic_cast<T*>(resolve(*bytes)) : nullptr;
    }

    template <class Derived>
    std::vector<Derived*> ofClass() const
    {
        std::vector<Derived*> targets;
        for (const ByteView bytes : items()) {
            if (auto* target = dynamic_cast<Derived*>(dynamic_cast<T*>(resolve(bytes))))
                targets.push_back(target);
        }
        return targets;
    }

    void insert(std::size_t index, const T& target) { insertItem(index, referenceTo(target)); }
    void append(const T& target) { insert(count(), target); }
    void remove(std::size_t index) { removeItem(index); }

    /// Leaves the property present, without items.
    void removeAll() { storeNoItems(Types::UUID::size()); }
};

} // namespace MXF::SDK::Metadata
