/*
 * Feeds text and manipulators into one wide stream, converting narrow strings to wide text on the
 * way.
 */
#include "Kiv/Text.h"

#include "Kiv/Utilities/StringHelper.h"

#include <locale>

namespace Kiv {

TextBuilder::TextBuilder()
{
    // A new stream takes the global locale, whose digit grouping could turn 1000 into 1,000.
    m_stream.imbue(std::locale::classic());
}

TextBuilder::~TextBuilder() = default;

TextBuilder& TextBuilder::operator<<(const wchar_t* text)
{
    // Streaming a null pointer is undefined behaviour, so it is skipped.
    if (text)
        m_stream << text;
    return *this;
}

TextBuilder& TextBuilder::operator<<(const char* text)
{
    if (text)
        appendUTF8(text);
    return *this;
}

TextBuilder& TextBuilder::operator<<(std::wostream& (*manipulator)(std::wostream&))
{
    m_stream << manipulator;
    return *this;
}

std::wstring TextBuilder::str() const
{
    return m_stream.str();
}

void TextBuilder::appendUTF8(std::string_view text)
{
    m_stream << Utilities::StringHelper::fromUTF8Lossy(text);
}

} // namespace Kiv
