#pragma once

#include "Processors/Op1a/MXFTargetProcessor.h"

namespace Vantrel::Processors::Op1a {

/// Writes AVC-Intra and XAVC-Intra: plainly, for ARD/ZDF HDF, or for Sony's XAVC Intra 4K decks under the template
/// "Sony XAVC", which only this flavour accepts.
class MXFTargetProcessorAVC final : public MXFTargetProcessor {
public:
    using MXFTargetProcessor::MXFTargetProcessor;
    ~MXFTargetProcessorAVC() override;

protected:
    void activateConstraints(const ContainerConstraints& constraints) override;
    bool isConstraintTemplateAllowed(const ContainerConstraintTemplate& constraint) const override;
    bool padToCBE() const override;
    std::uint64_t getMetadataSpareSpace() const override;
    std::uint64_t getMetadataMaximumSpace() const override;
    void customizeCreator(Creator& creator) override;
    std::uint32_t getKAGSize() const override;
    EssenceAnalyzer_ptr createAnalyzerForPictureTrack(PictureTrackInfo_const_ptr track,
                                                      DataIO::ElementUnitSource_ptr source) override;
    bool allowsForceCBEForTrackPreset() const override { return true; }
    bool applySonyXAVCConstraints() const override { return m_applySonyXAVCConstraints; }

private:
    void validateSoundTrackMetadataRestrictions() const;
    std::uint32_t pictureBoundedEditUnitSize() const;

    EssenceAnalyzer_ptr m_pictureAnalyzer;
    bool m_applySonyXAVCConstraints = false;
};

} // namespace Vantrel::Processors::Op1a
