#pragma once

#include <Vantrel/ChainManagerCommon.h>
#include <Vantrel/Export.h>
#include <Vantrel/Rational.h>

#include <cstdint>

namespace Vantrel {
class MediaSession;
}

namespace Vantrel::ChainProcessing {

/// Runs a chain that can be moved to any position of its source, for scrubbing.
class VANTREL_API PlayerChainManager : public ChainManagerCommon {
public:
    /// Builds the chain and runs it on this thread until it is stopped. Returns a `ChainManager::ConversionResult`.
    virtual std::int32_t execute() = 0;

    /// From another thread: continues at `position`, in seconds. False when the chain did not move.
    virtual bool seek(const Core::Rational& position) = 0;
    /// From another thread: makes `execute` return.
    virtual void stopExecution() = 0;

    virtual const MediaSession& session() const = 0;
};

} // namespace Vantrel::ChainProcessing
