#pragma once

#include "Processors/Op1a/MXFTargetProcessor.h"

namespace Vantrel::Processors::Op1a {

/// Writes DV: every element of one size, the whole index in the header partition with the essence, and no body
/// partitions. Under ARD/ZDF SDF the essence moves out of the header partition and the grid shrinks to a byte.
class MXFTargetProcessorDV final : public MXFTargetProcessor {
public:
    using MXFTargetProcessor::MXFTargetProcessor;

protected:
    void preCheckSetupParameters() override;
    bool padToCBE() const override { return true; }
    std::uint64_t getMetadataSpareSpace() const override;
    IndexTableGeneration getHeaderIndexStrategy() const override { return IndexTableGeneration::Complete; }
    IndexTableGeneration getFooterIndexStrategy() const override { return IndexTableGeneration::None; }
    void customizeCreator(Creator& creator) override;
    std::uint32_t getKAGSize() const override;
};

} // namespace Vantrel::Processors::Op1a
