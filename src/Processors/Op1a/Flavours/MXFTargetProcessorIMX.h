#pragma once

#include "Processors/Op1a/MXFTargetProcessor.h"

#include <optional>

namespace MXF::SDK::Essence::Converters {
class S331MMux;
}

namespace MXF::SDK::GenericContainer::AES3 {
class AES3EssenceAnalyzer;
}

namespace Vantrel::Processors::Op1a {

template <class Analyzer>
class SoundAnalyzerCustomizer;

/// Writes D-10: the pictures under the D-10 container label and all sound, up to eight mono tracks or one track of a
/// source's AES3 elements, in one AES3 element of eight channels. Every element has one size, the essence starts in
/// the header partition and the whole index stands there too.
class MXFTargetProcessorIMX final : public MXFTargetProcessor {
public:
    using MXFTargetProcessor::MXFTargetProcessor;
    ~MXFTargetProcessorIMX() override;

protected:
    void preCheckSetupParameters() override;
    void createAnalyzers(AnalyzerVector& analyzers) override;
    void customizeOPBuilder(GenericOPBuilder& builder) override;
    UniversalLabel getMuxUniversalLabel() const override;
    bool padToCBE() const override { return true; }
    std::uint64_t getMetadataSpareSpace() const override;
    std::uint64_t getMetadataMaximumSpace() const override;
    IndexTableGeneration getHeaderIndexStrategy() const override { return IndexTableGeneration::Complete; }
    IndexTableGeneration getFooterIndexStrategy() const override { return IndexTableGeneration::None; }
    IndexTableSegmentType getIndexTableSegmentType() const override { return IndexTableSegmentType::ConstantSize; }
    void customizeCreator(Creator& creator) override;
    std::uint32_t getKAGSize() const override;
    EssenceAnalyzer_ptr createAnalyzerForPictureTrack(PictureTrackInfo_const_ptr track,
                                                      DataIO::ElementUnitSource_ptr source) override;
    EssenceAnalyzer_ptr createAnalyzerForSoundTrack(SoundTrackInfo_const_ptr track,
                                                    DataIO::ElementUnitSource_ptr source) override;

private:
    EssenceAnalyzer_ptr createAnalyzerForElements(SoundTrackInfo_const_ptr track, DataIO::ElementUnitSource_ptr source);

    using SoundAnalyzer = SoundAnalyzerCustomizer<MXF::SDK::GenericContainer::AES3::AES3EssenceAnalyzer>;

    MXF::SDK::Templates::SharedPtr<SoundAnalyzer> m_soundAnalyzer;
    MXF::SDK::Templates::SharedPtr<MXF::SDK::Essence::Converters::S331MMux> m_mux;
    std::optional<UniversalLabel> m_muxLabel;
    std::uint64_t m_bitrate = 0;
};

} // namespace Vantrel::Processors::Op1a
