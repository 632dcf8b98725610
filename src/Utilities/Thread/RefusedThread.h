#pragma once

#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace Vantrel::Utilities::Thread {

/// Throws the `OSError` that tells a host that the system refused a thread for `purpose`, such as a processor's
/// thread name, with the system's reason.
[[noreturn]] void throwRefusedThread(const std::wstring& purpose, const std::system_error& refusal);

/// A thread that runs `function`, or the `OSError` of `throwRefusedThread` where the system refuses it.
template <class Function>
std::thread startThread(const std::wstring& purpose, Function&& function)
{
    try {
        return std::thread(std::forward<Function>(function));
    } catch (const std::system_error& refusal) {
        throwRefusedThread(purpose, refusal);
    }
}

} // namespace Vantrel::Utilities::Thread
