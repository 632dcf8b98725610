#pragma once

#include "Utilities/UzoRefCounted.h"
#include "platform/Components/IVoskLogging.h"

namespace Vantrel::Utilities {

/// Passes the log of the media-exchange host and its plug-ins to the library's appenders, under the writer's name.
class JovixHostLogger final : public UzoRefCounted<IVoskLogging> {
public:
    /// The caller takes the first reference.
    static JovixHostLogger* create();

    void logWrite(_uzoDebugLevel level, const wchar_t* source, const char* file, int line,
                  const wchar_t* message) override;

private:
    JovixHostLogger() = default;
};

} // namespace Vantrel::Utilities
