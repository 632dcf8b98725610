#pragma once

#include "Processors/Op1a/MXFTargetProcessor.h"

namespace Vantrel::Processors::Op1a {

/// Writes JPEG 2000 codestreams, one or two to an edit unit. As an IMF track file its descriptors are brought into line
/// with Application #2E; otherwise it writes a partition every 480 edit units and a footer without metadata.
class MXFTargetProcessorJ2K final : public MXFTargetProcessor {
public:
    using MXFTargetProcessor::MXFTargetProcessor;

protected:
    void preCheckSetupParameters() override;
    IndexTableGeneration getHeaderIndexStrategy() const override { return IndexTableGeneration::Distributed; }
    IndexTableGeneration getFooterIndexStrategy() const override;
    IndexTableSegmentType getIndexTableSegmentType() const override { return IndexTableSegmentType::Automatic; }
    void customizeCreator(Creator& creator) override;
    EssenceAnalyzer_ptr createAnalyzerForPictureTrack(PictureTrackInfo_const_ptr track,
                                                      DataIO::ElementUnitSource_ptr source) override;
    bool allowsForceCBEForTrackPreset() const override { return true; }
};

} // namespace Vantrel::Processors::Op1a
