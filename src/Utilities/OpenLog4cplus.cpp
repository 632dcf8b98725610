/*
 * Opens the log4cplus module and turns its exceptions into the project's own, with the caller's
 * purpose in the message; both functions share the handlers in `openFor`.
 */
#include "Utilities/OpenLog4cplus.h"

#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelper.h"

#include <stdexcept>
#include <system_error>

namespace Vantrel::Utilities {
namespace {

using Kiv::Utilities::StringHelper;

template <class Open>
auto openFor(const std::wstring& purpose, Open&& open)
{
    // `std::system_error` derives from `std::runtime_error`, so it must be caught first, or a
    // refused thread would be reported as an `IOError`.
    try {
        return open();
    } catch (const std::system_error& refusal) {
        KIV_THROW(OSError, L"The system refused a thread of the pool that log4cplus starts as it is loaded, for "
                               << purpose << L" (" << StringHelper::fromUTF8Lossy(refusal.code().message())
                               << L"): the process is at its limit of threads, or of memory for their stacks.");
    } catch (const std::runtime_error& failure) {
        KIV_THROW(IOError,
                  L"log4cplus cannot be had for " << purpose << L": " << StringHelper::fromUTF8Lossy(failure.what()));
    }
}

} // namespace

const LogModule::Operations& openLog4cplus(const std::wstring& purpose)
{
    // `openFor` returns by `auto`, which would drop a reference, so the lambda hands over a
    // pointer.
    return *openFor(purpose, [] { return &LogModule::open(); });
}

const LogModule::Operations* openLog4cplusWhereLoaded(const std::wstring& purpose)
{
    return openFor(purpose, [] { return LogModule::openedWhereLoaded(); });
}

} // namespace Vantrel::Utilities
