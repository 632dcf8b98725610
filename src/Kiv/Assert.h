#pragma once

#include "Kiv/Text.h"

#include <Vantrel/Exceptions.h>

// In these macros `Exception` is a class of <Vantrel/Exceptions.h> by its bare name (or any qualified class with the
// same constructor), and `message` is a text or a chain of stream insertions, evaluated only on failure:
//
//     KIV_ENFORCE(index < count, IndexOutOfBounds, L"No track " << index << L".");

/// Throws unless the condition holds. The exception's message is the condition's source text, ": " and `message`.
#define KIV_ENFORCE(condition, Exception, message)                                                                     \
    do {                                                                                                               \
        if (!(condition)) [[unlikely]] {                                                                               \
            using namespace ::Vantrel::Exceptions;                                                                     \
            ::Kiv::Assertions::kivEnforcementFailed<Exception>(#condition, KIV_TEXT(message).c_str(), __FILE__,        \
                                                               __LINE__);                                              \
        }                                                                                                              \
    } while (false)

/// Throws with exactly `message` unless the condition holds: for refusals that a host meets, whose users read the
/// sentence, not the code. The message says what is wrong in the user's terms.
#define KIV_REQUIRE(condition, Exception, message)                                                                     \
    do {                                                                                                               \
        if (!(condition)) [[unlikely]]                                                                                 \
            KIV_THROW(Exception, message);                                                                             \
    } while (false)

/// Throws with exactly `message`, and this source position.
#define KIV_THROW(Exception, message)                                                                                  \
    do {                                                                                                               \
        using namespace ::Vantrel::Exceptions;                                                                         \
        throw Exception(KIV_TEXT(message).c_str(), __FILE__, __LINE__);                                                \
    } while (false)

namespace Kiv::Assertions {

/// The failure path of `KIV_ENFORCE`, kept out of line so that a passing check costs only its test.
template <class Exception, class CharT>
[[noreturn, gnu::cold, gnu::noinline]] void kivEnforcementFailed(const char* expression, const CharT* message,
                                                                 const char* file, int line)
{
    throw Exception(KIV_TEXT(expression << L": " << message).c_str(), file, line);
}

} // namespace Kiv::Assertions
