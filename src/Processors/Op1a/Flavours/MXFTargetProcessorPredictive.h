#pragma once

#include "Processors/Op1a/Flavours/PredictiveMetadataSerializationListener.h"
#include "Processors/Op1a/MXFTargetProcessor.h"

#include <functional>

namespace Vantrel::Processors::Op1a {

/// The base of the long-GOP flavours. Their pictures are stored with a pre-charge, which the package lengths leave out
/// and in front of which sound and data start too; those with less pre-charge of their own get silence or empty data.
class MXFTargetProcessorPredictive : public MXFTargetProcessor {
public:
    using MXFTargetProcessor::MXFTargetProcessor;

protected:
    void customizeMetadataOnSetup(PartitionMetadata& metadata) override;
    IndexTableGeneration getHeaderIndexStrategy() const override { return IndexTableGeneration::Distributed; }
    IndexTableGeneration getFooterIndexStrategy() const override { return IndexTableGeneration::Complete; }
    IndexTableSegmentType getIndexTableSegmentType() const override { return IndexTableSegmentType::Automatic; }
    /// Replaces the generic layout, which the flavours set themselves.
    void customizeCreator(Creator& creator) override;
    EssenceAnalyzer_ptr createAnalyzerForPictureTrack(PictureTrackInfo_const_ptr track,
                                                      DataIO::ElementUnitSource_ptr source) final;
    EssenceAnalyzer_ptr createAnalyzerForDataTrack(DataTrackInfo_const_ptr track,
                                                   DataIO::ElementUnitSource_ptr source) override;
    EssenceAnalyzer_ptr
    createAnalyzerForSoundEssenceEncodingUncompressed(SoundTrackInfo_const_ptr track,
                                                      DataIO::ElementUnitSource_ptr source) override;
    EssenceAnalyzer_ptr
    createAnalyzerForSoundEssenceEncodingMPEG1LayerII(SoundTrackInfo_const_ptr track,
                                                      DataIO::ElementUnitSource_ptr source) override;
    /// The flavour's analysers fill and trim the tracks themselves.
    DataIO::ElementUnitSource_ptr alignedToPictures(const EssenceTrackInfo&,
                                                    DataIO::ElementUnitSource_ptr source) const override
    {
        return source;
    }

    /// The picture analyser of the flavour, which reports to the listener.
    virtual EssenceAnalyzer_ptr createAnalyzerForPictureTrack(PictureTrackInfo_const_ptr track,
                                                              DataIO::ElementUnitSource_ptr source,
                                                              PredictiveMetadataSerializationListener& listener) = 0;

    /// In seconds; how much more pre-charge the pictures have than the track.
    Rational64 computeTrackPrechargeDifferenceToMaster(const EssenceTrackInfo& track) const;

private:
    /// In seconds; how much more pre-charge the track has than the pictures, 0 if it has less or if either is unknown.
    Rational64 preChargeAheadOfMaster(const EssenceTrackInfo& track) const;
    /// Units of `filler` first, if the track has less pre-charge than the pictures; the start of the track left out if
    /// it has more. `unitBytes` are those of a sample, or 0 to count edit units.
    /// `fillerOf` gives the filler of a count of edit units.
    DataIO::ElementUnitSource_ptr
    withPreChargeFiller(const EssenceTrackInfo& track, DataIO::ElementUnitSource_ptr source,
                        const std::function<DataIO::ElementUnitSource_ptr(std::uint64_t units)>& fillerOf,
                        std::uint64_t unitBytes = 0) const;

    MXF::SDK::Templates::SharedPtr<PredictiveMetadataSerializationListener> m_metadataSerializationListener;
};

} // namespace Vantrel::Processors::Op1a
