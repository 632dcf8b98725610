/*
 * Closes a sample-based input first, then the sinks of a sample-based target; an asset that is
 * null or of another kind fails its cast and is passed over.
 */
#include "Sample/HostStreams.h"

#include "Kiv/Exceptions.h"
#include "Sample/SampleBasedInputAsset.h"
#include "Sample/SampleBasedOutputAsset.h"

#include <Vantrel/JobDefinition.h>

namespace Vantrel::Sample {

void endHostStreams(const JobDefinition& job) noexcept
{
    try {
        if (auto* input = dynamic_cast<SampleBasedInputAsset*>(job.inputAsset()))
            input->close();
        if (const auto* target = dynamic_cast<const SampleBasedOutputAsset*>(job.targetAsset()))
            target->closeSinks();
    } catch (...) {
        // An exception that left this noexcept function would terminate the process.
        Kiv::Exceptions::warnAboutCurrentException(L"Failed to end the host's sample streams: ");
    }
}

} // namespace Vantrel::Sample
