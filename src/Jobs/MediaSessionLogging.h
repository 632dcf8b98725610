#pragma once

namespace Vantrel {

class JobDefinition;

class MediaSessionLogging {
public:
    MediaSessionLogging() = delete;

    /// Describes the job in the log, without the credentials of its URLs. Whatever the log's level, throws
    /// `TypeNotSupported` for a notification channel that the library did not make.
    static void logJobDefinition(const JobDefinition& job);
};

} // namespace Vantrel
