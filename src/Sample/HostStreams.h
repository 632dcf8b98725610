#pragma once

namespace Vantrel {
class JobDefinition;
}

namespace Vantrel::Sample {

/// Ends the host's streams of a job that has ended, whether it completed, was aborted or failed, and even if it never
/// got as far as the processors that would have done so: no host thread then waits in a sample-based input or
/// output. What was delivered can still be read. Never throws.
void endHostStreams(const JobDefinition& job) noexcept;

} // namespace Vantrel::Sample
