#pragma once

#include "Processors/Op1a/Flavours/MXFTargetProcessorPredictive.h"

namespace Vantrel::Processors::Op1a {

/// Writes XDCAM HD and EX long-GOP MPEG-2 as RDD 9 lays it out, and holds the sound to its rules under the templates
/// "SMPTE RDD 9" and "Sony XDCAM", which only this flavour accepts.
class MXFTargetProcessorXDCAM final : public MXFTargetProcessorPredictive {
public:
    using MXFTargetProcessorPredictive::MXFTargetProcessorPredictive;

protected:
    bool isConstraintTemplateAllowed(const ContainerConstraintTemplate& constraint) const override;
    void preCheckSetupParameters() override;
    void customizeOPBuilder(GenericOPBuilder& builder) override;
    void customizeMetadataOnSetup(PartitionMetadata& metadata) override;
    std::uint64_t getMetadataSpareSpace() const override;
    std::uint64_t getMetadataMaximumSpace() const override;
    std::uint32_t getKAGSize() const override;
    void customizeCreator(Creator& creator) override;
    EssenceAnalyzer_ptr createAnalyzerForPictureTrack(PictureTrackInfo_const_ptr track,
                                                      DataIO::ElementUnitSource_ptr source,
                                                      PredictiveMetadataSerializationListener& listener) override;
    EssenceAnalyzer_ptr
    createAnalyzerForSoundEssenceEncodingMPEG1LayerII(SoundTrackInfo_const_ptr track,
                                                      DataIO::ElementUnitSource_ptr source) override;

private:
    void checkRDD9Sound() const;
};

} // namespace Vantrel::Processors::Op1a
