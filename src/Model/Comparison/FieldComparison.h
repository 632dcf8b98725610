#pragma once

#include "Kiv/Basic/EnumHelper.h"
#include "Kiv/Utilities/StringHelperExtension.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Vantrel::Utilities {

/// One walk over the fields of two descriptions. With a stream it checks every field and writes a line for each
/// difference; without one it skips all that follows the first. It builds no text unless it has a line to write.
///
/// Where a step takes a function, that function compares two values by further steps of the same walk.
class FieldComparison {
public:
    /// A field's name in the report, put together only when a line needs it. It owns none of its parts.
    class Label {
    public:
        Label(const wchar_t* name) : m_text(name) {}
        Label(const Label& parent, std::wstring_view suffix) : m_parent(&parent), m_text(suffix) {}
        /// The parent with the index between `before` and `after`.
        Label(const Label& parent, std::wstring_view before, std::uint64_t index, std::wstring_view after)
            : m_parent(&parent), m_text(before), m_index(index), m_afterIndex(after)
        {
        }

        std::wstring str() const;

    private:
        const Label* m_parent = nullptr;
        std::wstring_view m_text;
        std::optional<std::uint64_t> m_index;
        std::wstring_view m_afterIndex;
    };

    explicit FieldComparison(std::wostream* out) : m_out(out) {}

    bool equal() const { return m_equal; }
    /// Whether further steps can change nothing.
    bool decided() const { return !m_equal && !m_out; }

    /// Two values, written by `textOf` when they differ.
    template <class T, class TextOf>
    void value(const Label& label, const T& lhs, const T& rhs, TextOf textOf)
    {
        if (decided() || lhs == rhs)
            return;
        m_equal = false;
        if (m_out)
            difference(label.str() + L" differs: " + textOf(lhs) + L" vs. " + textOf(rhs));
    }

    /// Texts are written in quotes, enumerations as their number.
    template <class T>
    void value(const Label& label, const T& lhs, const T& rhs)
    {
        value(label, lhs, rhs, &plainText<T>);
    }

    /// An enumeration with a table of names.
    template <class Enum>
    void named(const Label& label, Enum lhs, Enum rhs)
    {
        value(label, lhs, rhs, &Kiv::Basic::enumToWString<Enum>);
    }

    /// Two optionals or pointers, of which `compareValues` gets the values if both are there.
    template <class Optional, class Compare>
    void optional(const Label& label, const Optional& lhs, const Optional& rhs, Compare compareValues)
    {
        if (decided())
            return;
        if (lhs && rhs)
            compareValues(*lhs, *rhs);
        else if (lhs || rhs)
            absence(label, L" is", !lhs);
    }

    template <class Optional>
    void optional(const Label& label, const Optional& lhs, const Optional& rhs)
    {
        optional(label, lhs, rhs, [&](const auto& left, const auto& right) { value(label, left, right); });
    }

    /// `compareElements` gets each element's label and its two values, unless the sizes differ.
    template <class T, class Compare>
    void sequence(const Label& label, const std::vector<T>& lhs, const std::vector<T>& rhs, Compare compareElements)
    {
        if (!sameSequenceSize(label, lhs.size(), rhs.size()))
            return;
        for (std::size_t i = 0; i < lhs.size() && !decided(); ++i)
            compareElements(Label(label, L"[", i, L"]"), lhs[i], rhs[i]);
    }

    template <class T>
    void sequence(const Label& label, const std::vector<T>& lhs, const std::vector<T>& rhs)
    {
        sequence(label, lhs, rhs,
                 [this](const Label& element, const T& left, const T& right) { value(element, left, right); });
    }

    /// True if the counts of two lists agree; otherwise `bypassLine`, if given, follows the line of the counts.
    bool sameCount(const Label& label, std::uint64_t lhs, std::uint64_t rhs, std::wstring_view bypassLine = {});

    /// The right operand as the type of the left one, or null. `kind` and `typeName` word the line for a mismatch.
    template <class Specific, class Base>
    const Specific* sameType(const Base& rhs, std::wstring_view kind, std::wstring_view typeName)
    {
        if (decided())
            return nullptr;
        const auto* specific = dynamic_cast<const Specific*>(&rhs);
        if (!specific)
            typeMismatch(kind, typeName);
        return specific;
    }

    /// Runs a comparison of its own, given as a function from the stream to the answer.
    template <class Compare>
    void nested(Compare compare)
    {
        if (!decided() && !compare(m_out))
            m_equal = false;
    }

    /// Records that one side lacks what the label names; `verb` is " is" or " are".
    void absence(const Label& label, std::wstring_view verb, bool onLeft);
    void typeMismatch(std::wstring_view kind, std::wstring_view typeName);
    /// Records a difference that has a wording of its own.
    void difference(std::wstring_view line);

private:
    template <class T>
    static std::wstring plainText(const T& value)
    {
        if constexpr (std::is_convertible_v<const T&, std::wstring_view>)
            return L'"' + std::wstring(value) + L'"';
        else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
            return std::to_wstring(value);
        else
            return Kiv::Utilities::StringHelper::toString(value);
    }

    bool sameSequenceSize(const Label& label, std::uint64_t lhs, std::uint64_t rhs);

    std::wostream* m_out;
    bool m_equal = true;
};

} // namespace Vantrel::Utilities
