/*
 * Builds one sentence for the host out of `purpose` and the message of the error code, converted
 * from UTF-8 to wide text, and throws it as an `OSError`.
 */
#include "Utilities/Thread/RefusedThread.h"

#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelper.h"

namespace Vantrel::Utilities::Thread {

void throwRefusedThread(const std::wstring& purpose, const std::system_error& refusal)
{
    KIV_THROW(OSError, L"The system refused a thread for "
                           << purpose << L" (" << Kiv::Utilities::StringHelper::fromUTF8Lossy(refusal.code().message())
                           << L"): the process is at its limit of threads, or of memory for their stacks.");
}

} // namespace Vantrel::Utilities::Thread
