#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

/// The wide string that a chain of stream insertions gives: `KIV_TEXT(L"Track " << id << L" at " << editRate)`.
// The argument is a chain of insertions, so it must not be parenthesised.
#define KIV_TEXT(insertions) (::Kiv::TextBuilder() << insertions).str() // NOLINT(bugprone-macro-parentheses)

namespace Kiv {

/// Builds the text of messages and log lines. It is a wide stream that ignores the host's locale and also takes
/// narrow strings (as UTF-8), null text pointers (as nothing), rationals ("25/1") and enumerations (their number).
class TextBuilder {
public:
    TextBuilder();
    ~TextBuilder();

    TextBuilder& operator<<(const wchar_t* text);
    TextBuilder& operator<<(const char* text);
    TextBuilder& operator<<(std::wostream& (*manipulator)(std::wostream&));

    template <class T>
    TextBuilder& operator<<(const T& value)
    {
        constexpr bool isStreamable = requires
        {
            m_stream << value;
        };
        constexpr bool isRational = requires
        {
            value.denominator();
        };
        if constexpr (std::is_convertible_v<const T&, const char*>)
            *this << static_cast<const char*>(value);
        else if constexpr (std::is_convertible_v<const T&, std::string_view>)
            appendUTF8(value);
        else if constexpr (isRational)
            m_stream << value.numerator() << L'/' << value.denominator();
        else if constexpr (std::is_enum_v<T> && !isStreamable)
            m_stream << +static_cast<std::underlying_type_t<T>>(value);
        else
            m_stream << value;
        return *this;
    }

    std::wstring str() const;

private:
    void appendUTF8(std::string_view text);

    std::wostringstream m_stream;
};

} // namespace Kiv
