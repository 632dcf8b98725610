/*
 * Names job states and tells finished ones from pending ones, both by the numeric order of the
 * enumerators.
 */
#include "Utilities/Thread/BackgroundJob.h"

#include <iterator>

namespace Vantrel::Utilities::Thread {

const wchar_t* to_string(BackgroundJobState state)
{
    static constexpr const wchar_t* names[] = {L"SCHEDULED", L"RUNNING", L"SUCCEEDED", L"FAILED", L"ABORTED"};
    // A negative state wraps to a huge index and so gets the empty text too.
    const auto index = static_cast<std::size_t>(state);
    return index < std::size(names) ? names[index] : L"";
}

bool IBackgroundJobFuture::finished() const
{
    return state() > BackgroundJobState::RUNNING;
}

} // namespace Vantrel::Utilities::Thread
