#pragma once

#include <string>

namespace Kiv::Utilities {

/// Facts from the operating system.
struct System {
    /// The system's text for this thread's `errno`. Call it before anything else can change that.
    static std::wstring lastErrorMessage();
    /// The system's text for an `errno` value kept from a failure; for descriptors run out, also which limit was met.
    static std::wstring errorMessage(int error);
};

} // namespace Kiv::Utilities
