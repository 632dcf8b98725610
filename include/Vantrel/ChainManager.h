#pragma once

#include <Vantrel/ChainManagerCommon.h>
#include <Vantrel/ChainResult.h>
#include <Vantrel/Export.h>

#include <cstdint>

namespace Vantrel {
class UserProductInfo;
}

namespace Vantrel::ChainProcessing {

/// Runs one conversion: `setEventNotifier`, then one `run`, then `result`.
class VANTREL_API ChainManager : public ChainManagerCommon {
public:
    enum ConversionResult : std::int32_t {
        CONVERSION_COMPLETED = 1,
        CONVERSION_ABORTED = 2, ///< By `abort`, by `cancel`, or because the chain stalled.
    };

    /// As `run()`, but first gives a file-based target that names no product this one.
    virtual ConversionResult run(const UserProductInfo& productInfo) = 0;
    /// Analyses the source, builds the chain and runs it to its end. The notifier is called on this thread.
    virtual ConversionResult run() = 0;

    /// From another thread: stops reading, and finishes the target with what has been read. Asked while the run
    /// analyses its source, it returns at once and the chain is stopped as its run begins. Throws
    /// `OperationNotAllowed` before the run.
    virtual void cancel() = 0;

    /// Valid as long as the manager lives. Throws `OperationNotAllowed` before the run.
    virtual const ChainResult& result() const = 0;
};

} // namespace Vantrel::ChainProcessing
