/*
 * Carries a wide text and the place it was raised; narrow text is converted first, and each
 * constructor ends in the one that takes file and line.
 */
#include "platform/MXF/Types/WideTextException.h"

#include "platform/MXF/Types/Platform.h"

#include <utility>

namespace MXF::SDK::Templates {

WideTextException::WideTextException(std::wstring text, const char* file, int line)
    : m_text(std::move(text)), m_file(file), m_line(line)
{
}

WideTextException::WideTextException(const std::string& text, const char* file, int line)
    : WideTextException(Platform::stringToWstring(text), file, line)
{
}

WideTextException::WideTextException(std::wstring text, std::source_location where)
    : WideTextException(std::move(text), where.file_name(), static_cast<int>(where.line()))
{
}

WideTextException::WideTextException(const std::string& text, std::source_location where)
    : WideTextException(Platform::stringToWstring(text), where)
{
}

WideTextException::~WideTextException() = default;

const wchar_t* WideTextException::what() const noexcept
{
    // The pointer is into this object's own string, so a handler that needs the text after the
    // exception is gone must copy it.
    return m_text.c_str();
}

} // namespace MXF::SDK::Templates
