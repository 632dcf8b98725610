#pragma once

#include "Processors/Decorators/ProcessorDecorator.h"

namespace Vantrel::Processors::Decorators {

/// Gives every picture track its source, essence and valid box, deriving those that the source does not describe.
class ZuvoFramingBoxesInserter final : public ProcessorDecorator {
public:
    explicit ZuvoFramingBoxesInserter(const SourcePushProcessor_ptr& decorated);

    using ProcessorDecorator::pushOutput;
    PushOutput& pushOutput() override;
    AssetInfo_const_ptr outputAssetInfo() const override;

private:
    std::unique_ptr<PushOutput> m_pushOutput; ///< Made on first use: it is named after the source's output.
};

} // namespace Vantrel::Processors::Decorators
