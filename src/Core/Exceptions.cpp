/*
 * Keeps two texts for each exception: the bare message, returned by message(), and the full text
 * with its source position, returned by what(). The constructors with a position delegate to the
 * plain one, which fills both texts alike, and then insert their prefixes in front. Both accessors
 * return pointers into strings owned by the exception, so a pointer is good only until that
 * exception is assigned to or destroyed.
 */
#include <Vantrel/Exceptions.h>

#include "Kiv/Utilities/StringHelper.h"

namespace Vantrel::Exceptions {

using Kiv::Utilities::StringHelper;

namespace {

/// Messages are for people: a byte that is no UTF-8 becomes U+FFFD instead of costing the whole text.
std::wstring widen(const char* text)
{
    return text ? StringHelper::fromUTF8Lossy(text) : std::wstring();
}

std::wstring sourcePosition(const char* file, unsigned long long line)
{
    return widen(file) + L", " + std::to_wstring(line) + L": ";
}

} // namespace

std::wstring MessageText::str() const
{
    // The wide text wins when both are set; with neither, the result is empty.
    return m_wide ? m_wide : widen(m_narrow);
}

struct BaseException::Impl {
    std::wstring m_message;
    std::wstring m_fullText;
};

BaseException::BaseException(MessageText message) : m_impl(std::make_unique<Impl>())
{
    m_impl->m_message = message.str();
    m_impl->m_fullText = m_impl->m_message;
}

BaseException::BaseException(MessageText message, const char* file, unsigned long long line) : BaseException(message)
{
    m_impl->m_fullText.insert(0, sourcePosition(file, line));
}

BaseException::BaseException(MessageText message, const char* condition, const char* file, unsigned long long line)
    : BaseException(message)
{
    // For the condition `x > 0` and the message `bad` at a.cpp, 7, message() gives `Condition x >
    // 0 failed: bad` and what() gives `Condition x > 0 failed in a.cpp, 7: bad`.
    const std::wstring failure = L"Condition " + widen(condition) + L" failed";
    m_impl->m_message.insert(0, failure + L": ");
    m_impl->m_fullText.insert(0, failure + L" in " + sourcePosition(file, line));
}

BaseException::BaseException(const BaseException& other) : m_impl(std::make_unique<Impl>(*other.m_impl)) {}

BaseException& BaseException::operator=(const BaseException& other)
{
    *m_impl = *other.m_impl;
    return *this;
}

BaseException::~BaseException() = default;

const wchar_t* BaseException::message() const
{
    return m_impl->m_message.c_str();
}

const wchar_t* BaseException::what() const
{
    return m_impl->m_fullText.c_str();
}

} // namespace Vantrel::Exceptions
