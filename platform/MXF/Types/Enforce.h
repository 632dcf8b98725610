#pragma once

#include "platform/MXF/Types/Exceptions.h"
#include "platform/MXF/Types/Platform.h"

#include <string>
#include <string_view>

namespace MXF::SDK::Templates {

/// Throws `Exception`, of any family that is built from a wide text, a file and a line, with the text
/// "expression: message".
template <class Exception>
[[noreturn, gnu::cold, gnu::noinline]] void enforcementFailed(const char* expression, std::wstring_view message,
                                                              const char* file, int line)
{
    const std::wstring text = Platform::stringToWstring(expression).append(L": ").append(message);
    throw Exception(text.c_str(), file, line);
}

template <class Exception>
[[noreturn, gnu::cold, gnu::noinline]] void enforcementFailed(const char* expression, std::string_view message,
                                                              const char* file, int line)
{
    enforcementFailed<Exception>(expression, Platform::stringToWstring(message), file, line);
}

} // namespace MXF::SDK::Templates

/// Throws `Exception` unless the condition holds. The message, narrow or wide, is evaluated only on failure.
#define MXF_ENFORCE(condition, Exception, message)                                                                     \
    do {                                                                                                               \
        if (!(condition)) [[unlikely]]                                                                                 \
            ::MXF::SDK::Templates::enforcementFailed<Exception>(#condition, message, __FILE__, __LINE__);              \
    } while (false)
