#pragma once

#include "Kiv/Basic/EnumHelper.h"
#include "Kiv/ISerializer.h"
#include "Kiv/XML/XMLUtils.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

// `FieldWriter` and `FieldReader` offer the same operations, so that a type lists its elements once, in the order of
// the schema, and both directions follow from that list:
//
//     constexpr auto waveFields = [](auto& xml, auto& wave) {
//         xml.value(L"BlockAlign", wave.m_blockAlign);
//         xml.value(L"AvgBytesPerSecond", wave.m_avgBytesPerSecond);
//     };

namespace Vantrel {

/// Writes fields as children of a serializer's current element.
class FieldWriter {
public:
    explicit FieldWriter(Kiv::ISerializer& serializer) : m_serializer(serializer) {}

    /// An enumeration by its name, or any value that has an XML form.
    template <typename T>
    void value(const wchar_t* name, const T& field)
    {
        if constexpr (std::is_enum_v<T>)
            m_serializer.appendNode(name, Kiv::Basic::enumToWString(field));
        else
            Kiv::XML::XMLUtils::appendNode(m_serializer, name, field);
    }

    template <typename T>
    void value(const wchar_t* name, const std::optional<T>& field)
    {
        if (field)
            value(name, *field);
    }

    /// A value whose element is left out when it would say nothing.
    template <typename T>
    void valueIf(bool significant, const wchar_t* name, const T& field)
    {
        if (significant)
            value(name, field);
    }

    /// A rate or ratio, for which documents write "not known" as 0/0.
    void ratio(const wchar_t* name, const MXF::SDK::Templates::Rational<int>& field)
    {
        Kiv::XML::XMLUtils::appendNode(m_serializer, name, field, /*zeroRule=*/true);
    }

    /// A structure whose elements `fields` lists.
    template <typename Record, typename Fields>
    void record(const wchar_t* name, const std::optional<Record>& field, Fields fields)
    {
        if (field)
            element(name, [&] { fields(*this, *field); });
    }

    /// An element with one child for each entry; none for an empty list.
    template <typename Entry, typename Projection = std::identity>
    void list(const wchar_t* name, const wchar_t* entryName, const std::vector<Entry>& entries, Projection valueOf = {})
    {
        if (entries.empty())
            return;
        element(name, [&] {
            for (const Entry& entry : entries)
                value(entryName, std::invoke(valueOf, entry));
        });
    }

    /// An object that stores itself; nothing for null.
    template <typename Object>
    void object(const wchar_t* name, const std::shared_ptr<Object>& field)
    {
        if (field)
            element(name, [&] { field->store(m_serializer); });
    }

    template <typename WriteChildren>
    void element(const wchar_t* name, WriteChildren writeChildren)
    {
        m_serializer.startNode(name);
        writeChildren();
        m_serializer.endNode();
    }

private:
    Kiv::ISerializer& m_serializer;
};

/// Reads fields from the children of an element. Whatever `FieldWriter` always writes is required: its absence throws
/// `ParseError`.
class FieldReader {
public:
    explicit FieldReader(const xercesc::DOMElement& element) : m_element(element) {}

    template <typename T>
    void value(const wchar_t* name, T& field)
    {
        field = valueOf<T>(required(name));
    }

    template <typename T>
    void value(const wchar_t* name, std::optional<T>& field)
    {
        const xercesc::DOMElement* child = find(name);
        field = child ? std::optional(valueOf<T>(*child)) : std::nullopt;
    }

    template <typename T>
    void valueIf(bool /*significant*/, const wchar_t* name, T& field)
    {
        const xercesc::DOMElement* child = find(name);
        field = child ? valueOf<T>(*child) : T{};
    }

    void ratio(const wchar_t* name, MXF::SDK::Templates::Rational<int>& field) { value(name, field); }

    template <typename Record, typename Fields>
    void record(const wchar_t* name, std::optional<Record>& field, Fields fields)
    {
        if (const xercesc::DOMElement* child = find(name)) {
            FieldReader reader(*child);
            fields(reader, field.emplace());
        }
    }

    /// Appends an entry for every child of the list's element, whatever its name.
    template <typename Entry, typename Projection = std::identity>
    void list(const wchar_t* name, const wchar_t* /*entryName*/, std::vector<Entry>& entries, Projection fieldOf = {})
    {
        for (const xercesc::DOMElement* child : childrenOf(name)) {
            auto& field = std::invoke(fieldOf, entries.emplace_back());
            field = valueOf<std::remove_reference_t<decltype(field)>>(*child);
        }
    }

    /// Gives the field a new object that loads itself, if its element is there.
    template <typename Object>
    void object(const wchar_t* name, std::shared_ptr<Object>& field)
    {
        if (const xercesc::DOMElement* child = find(name))
            field = newObject<Object>(*child);
    }

    template <typename Object>
    static std::shared_ptr<Object> newObject(const xercesc::DOMElement& element)
    {
        auto object = std::make_shared<Object>();
        object->load(element);
        return object;
    }

    const xercesc::DOMElement* find(const wchar_t* name) const
    {
        return Kiv::XML::XMLUtils::findFirstElement(m_element, name);
    }

    const xercesc::DOMElement& required(const wchar_t* name) const
    {
        return Kiv::XML::XMLUtils::requiredElement(m_element, name);
    }

    /// The children of an optional child.
    std::vector<const xercesc::DOMElement*> childrenOf(const wchar_t* name) const
    {
        const xercesc::DOMElement* child = find(name);
        return child ? Kiv::XML::XMLUtils::childElements(*child) : std::vector<const xercesc::DOMElement*>();
    }

private:
    template <typename T>
    static T valueOf(const xercesc::DOMElement& element)
    {
        if constexpr (std::is_enum_v<T>)
            return Kiv::Basic::wstringToEnum<T>(valueOf<std::wstring>(element));
        else
            return Kiv::XML::XMLUtils::readElementValue<T>(element);
    }

    const xercesc::DOMElement& m_element;
};

} // namespace Vantrel
