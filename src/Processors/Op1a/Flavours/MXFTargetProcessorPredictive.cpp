/*
 * Lines up sound and data with long-GOP pictures whose essence begins with a pre-charge. The first
 * picture track is the master: a track with less pre-charge gets filler in front, one with more
 * loses its start, and the base class then builds the analyser on the adjusted source. Creating
 * the picture analyser also creates the metadata listener, which has to exist before the creator
 * is given it. Pre-charges stay exact fractions of seconds and become edit units, samples or bytes
 * only where they are used.
 */
#include "Processors/Op1a/Flavours/MXFTargetProcessorPredictive.h"

#include "Core/TimeUtils.h"
#include "DataIO/Sources/BoundedProxyElementUnitSource.h"
#include "DataIO/Sources/EmptyST436DataElementUnitSource.h"
#include "DataIO/Sources/MultiElementUnitSource.h"
#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/DataTrackInfo.h"
#include "Op1a/MXFUtilities/MetadataEditing.h"
#include "Processors/Op1a/Flavours/PreChargeTrimmingSource.h"
#include "Utilities/FeatureRegistry.h"
#include "platform/MXF/Writing/Creator.h"

#include <Vantrel/Features.h>

namespace Vantrel::Processors::Op1a {

namespace {

Rational32 soundSamplingRate(const EssenceTrackInfo& track)
{
    const auto* const sound = dynamic_cast<const SoundTrackInfo*>(&track);
    return sound ? Rational32(sound->m_audioSamplingRate) : track.m_editRate;
}

} // namespace

void MXFTargetProcessorPredictive::customizeMetadataOnSetup(PartitionMetadata& metadata)
{
    MXFTargetProcessor::customizeMetadataOnSetup(metadata);
    Vantrel::Op1a::MXFUtilities::fixSourcePackageStartTimecode(metadata);
}

void MXFTargetProcessorPredictive::customizeCreator(Creator& creator)
{
    // The listener is made along with the picture analyser, so that has to happen first; until
    // then this pointer is null.
    creator.setPartitionMetadataSerializationListener(m_metadataSerializationListener);
    // The feature takes effect only when neither the HDF nor the SDF constraints apply. A derived
    // flavour can still change the index placement after calling here, as the XDCAM one does for
    // RDD 9.
    const bool keepsIndexPlacement =
        Utilities::isFeatureActive(Utilities::Features::OP1A_DO_NOT_SERIALIZE_LAST_INDEX_SEGMENT_BEFORE_FOOTER) &&
        !applyARDZDFHDFConstraints() && !applyARDZDFSDFConstraints();
    if (!keepsIndexPlacement)
        creator.indexSerializedBeforeFooter(true);
}

MXFTargetProcessor::EssenceAnalyzer_ptr
MXFTargetProcessorPredictive::createAnalyzerForPictureTrack(PictureTrackInfo_const_ptr track,
                                                            DataIO::ElementUnitSource_ptr source)
{
    // The analyser holds the listener by reference, so this member has to keep it alive for as
    // long as the analyser is in use.
    m_metadataSerializationListener =
        std::make_shared<PredictiveMetadataSerializationListener>(applyARDZDFHDFConstraints());
    m_metadataSerializationListener->setTargetDuration(getAssetInfo()->m_duration);
    return createAnalyzerForPictureTrack(std::move(track), std::move(source), *m_metadataSerializationListener);
}

// The result is never negative, as a track ahead of the master throws. With 0.48 s on the master
// and 0.08 s on the track it is 0.4 s, which makes 10 filler units at 25 per second.
Rational64 MXFTargetProcessorPredictive::computeTrackPrechargeDifferenceToMaster(const EssenceTrackInfo& track) const
{
    const PictureTrackInfo_const_ptr master = AssetInfoHandler::pictureTrack(*getAssetInfo(), 0);
    KIV_ENFORCE(master != nullptr, NotFound,
                L"Master PictureTrackInfo not found in asset info while creating sound tracks in "
                L"MXFTargetProcessorPredictive.");
    KIV_ENFORCE(master->m_framePreCharge.has_value(), InvalidValue,
                L"ComputeTrackPrechargeDifferenceToMaster: frame precharge was not set in picture track");
    KIV_ENFORCE(track.m_framePreCharge.has_value(), InvalidValue,
                L"ComputeTrackPrechargeDifferenceToMaster: Frame precharge was not set in the other picture track");
    const Rational64& masterPreCharge = *master->m_framePreCharge;
    const Rational64& trackPreCharge = *track.m_framePreCharge;
    if (masterPreCharge < trackPreCharge) {
        KIV_THROW(InvalidFormat, L"Cannot compute precharge frame difference for Predictive media because master "
                                 L"picture track frame pre-charge of "
                                     << masterPreCharge << L" is less than non master track frame pre-charge of "
                                     << trackPreCharge << L".");
    }
    return masterPreCharge - trackPreCharge;
}

Rational64 MXFTargetProcessorPredictive::preChargeAheadOfMaster(const EssenceTrackInfo& track) const
{
    const PictureTrackInfo_const_ptr master = AssetInfoHandler::pictureTrack(*getAssetInfo(), 0);
    // An unknown value gives 0 and no exception, so withPreChargeFiller goes on to
    // computeTrackPrechargeDifferenceToMaster, which reports what is missing.
    if (!master || !master->m_framePreCharge || !track.m_framePreCharge)
        return 0;
    return *track.m_framePreCharge - *master->m_framePreCharge;
}

// A track with more pre-charge than the pictures, such as the sound of a cut whose pictures are coded anew, loses
// its lead instead: written as it comes, it would play ahead of them.
DataIO::ElementUnitSource_ptr MXFTargetProcessorPredictive::withPreChargeFiller(
    const EssenceTrackInfo& track, DataIO::ElementUnitSource_ptr source,
    const std::function<DataIO::ElementUnitSource_ptr(std::uint64_t units)>& fillerOf, std::uint64_t unitBytes) const
{
    // A lead has to be dealt with before the difference is computed further down, since that call
    // throws for a track ahead of the master.
    if (const Rational64 lead = preChargeAheadOfMaster(track); lead > 0) {
        VANTREL_LOG_INFO(L"Leaving out " << lead << L" s of a track's pre-charge that the pictures do not have.");
        using Measure = PreChargeTrimmingSource::Measure;
        // Edit units if no byte size is given, samples otherwise. One edit unit of lead at
        // 30000/1001 and 48 kHz is 1602 samples; at 6 bytes each, 9612 bytes are dropped.
        const auto units =
            unitBytes == 0
                ? static_cast<std::uint64_t>(Core::convertSecondsToUnits(lead, track.m_editRate))
                : samplesOfLead(lead, soundSamplingRate(track), AssetInfoHandler::computeEditRate(*getAssetInfo()));
        return std::make_shared<PreChargeTrimmingSource>(std::move(source),
                                                         unitBytes == 0 ? Measure::Units : Measure::Bytes,
                                                         units * std::max<std::uint64_t>(unitBytes, 1));
    }

    const Rational64 difference = computeTrackPrechargeDifferenceToMaster(track);
    if (difference <= 0)
        return source;
    const std::int64_t units = Core::convertSecondsToUnits(difference, track.m_editRate);
    auto sequence = std::make_shared<DataIO::MultiElementUnitSource>();
    sequence->push_back(fillerOf(static_cast<std::uint64_t>(units)));
    sequence->push_back(std::move(source));
    return sequence;
}

MXFTargetProcessor::EssenceAnalyzer_ptr
MXFTargetProcessorPredictive::createAnalyzerForDataTrack(DataTrackInfo_const_ptr track,
                                                         DataIO::ElementUnitSource_ptr source)
{
    // The proxy ends the empty data after the given count, so that the real source can follow. No
    // byte size is passed, so a lead is trimmed in whole edit units.
    source = withPreChargeFiller(*track, std::move(source), [](std::uint64_t units) {
        return std::make_shared<DataIO::BoundedProxyElementUnitSource>(
            std::make_shared<DataIO::EmptyST436DataElementUnitSource>(), units);
    });
    return MXFTargetProcessor::createAnalyzerForDataTrack(std::move(track), std::move(source));
}

MXFTargetProcessor::EssenceAnalyzer_ptr
MXFTargetProcessorPredictive::createAnalyzerForSoundEssenceEncodingUncompressed(SoundTrackInfo_const_ptr track,
                                                                                DataIO::ElementUnitSource_ptr source)
{
    // Bytes of one sample across the channels, so that the trimmed amount is a whole number of
    // samples. Without wave data the bits are rounded up to whole bytes: 2 channels of 20 bits
    // give 2 * ((20 + 7) / 8) = 6.
    const std::uint64_t sampleBytes =
        track->m_waveData ? track->m_waveData->m_blockAlign
                          : std::uint64_t{track->m_channelsCount} * ((track->m_quantizationBits + 7) / 8);
    // The filler is built inside this call, while the track is still held, so the lambda may
    // capture it by reference.
    source = withPreChargeFiller(
        *track, std::move(source),
        [&track = *track](std::uint64_t units) { return silenceOfFirstUnits(track, track.m_editRate, units); },
        sampleBytes);
    return MXFTargetProcessor::createAnalyzerForSoundEssenceEncodingUncompressed(std::move(track), std::move(source));
}

MXFTargetProcessor::EssenceAnalyzer_ptr
MXFTargetProcessorPredictive::createAnalyzerForSoundEssenceEncodingMPEG1LayerII(SoundTrackInfo_const_ptr soundTrackInfo,
                                                                                DataIO::ElementUnitSource_ptr source)
{
    // Neither filling nor trimming is done for MPEG audio, so its pre-charge must equal that of
    // the pictures exactly. Less fails this check; more already throws inside the computation.
    KIV_ENFORCE(this->computeTrackPrechargeDifferenceToMaster(*soundTrackInfo) == 0, OperationNotAllowed,
                L"Vantrel does not support precharge in assets containing MPEG audio tracks.");
    return MXFTargetProcessor::createAnalyzerForSoundEssenceEncodingMPEG1LayerII(std::move(soundTrackInfo),
                                                                                 std::move(source));
}

} // namespace Vantrel::Processors::Op1a
