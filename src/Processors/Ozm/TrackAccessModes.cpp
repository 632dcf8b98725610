#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Model/TrackCast.h"
#include "Ozm/OzmCompressedSampleProviderSliceReader.h"
#include "Ozm/OzmSampleProviderSliceReader.h"
#include "Processors/Ozm/OzmSourceProcessorImpl.h"

#include <Vantrel/Plugins/VoskTypes.h>

namespace Vantrel::Processors::Ozm {

using Vantrel::Ozm::IMediaFileSliceReader_ptr;
using Vantrel::Ozm::OzmCompressedSampleProviderSliceReader;
using Vantrel::Ozm::OzmSampleMapperSliceReader;
using Vantrel::Ozm::OzmSampleProviderSliceReader;

namespace {

/// Whether the essence encoding is one that the chain can process: unknown encodings pass only for other tracks.
bool essenceEncodingKnown(const EssenceTrackInfo_const_ptr& track)
{
    if (const auto picture = qv_track_cast<PictureTrackInfo>(track))
        return PictureTrackInfoHandler::essenceEncodingFamily(*picture) != PICTUREESSENCEENCODINGFAMILY_UNKNOWN;
    if (const auto sound = qv_track_cast<SoundTrackInfo>(track))
        return SoundTrackInfoHandler::essenceEncodingFamily(*sound) != SOUNDESSENCEENCODINGFAMILY_UNKNOWN;
    return true;
}

bool checkSampleMapperModeSupported(const EssenceTrackInfo_const_ptr& track)
{
    return essenceEncodingKnown(track);
}

bool checkCompressedSampleProviderModeSupported(const EssenceTrackInfo_const_ptr& track)
{
    if (essenceEncodingKnown(track))
        return true;
    VANTREL_LOG_INFO(L"Rejecting Compressed Sample Provider mode for track id = "
                     << track->m_trackID << L" as essence encoding is unknown.");
    return false;
}

template <class Accessor>
UzoPtr<Accessor> streamAccessor(const TrackCapabilityChoiceStatus& status, OzmAccessMode mode)
{
    UzoPtr<IUzoUnknown> accessor;
    status.m_streamInfo->GetStreamAccessor(status.m_streamIndex, mode, accessor.outArg());
    return uzoQuery<Accessor>(accessor);
}

Core::Int64 units(const Rational64& seconds, const Rational32& rate)
{
    return Core::convertSecondsToUnits(seconds, rate);
}

std::uint64_t nonNegativeUnits(const Rational64& seconds, const Rational32& rate)
{
    return static_cast<std::uint64_t>(std::max<Core::Int64>(units(seconds, rate), 0));
}

/// What the stream reads past sample `last` so that the last sample can be shown: the samples up to the next I frame
/// after it. False when the plug-in does not know the sample's order.
bool computeSampleMapperRollout(IVoskStreamInfo& streamInfo, std::uint32_t streamIndex, std::uint64_t last,
                                std::uint64_t& rollout)
{
    tagSAMPLEBASEINFO info;
    if (streamInfo.GetSampleBaseInfo(streamIndex, last, &info) < 0)
        return false;
    const std::int64_t temporalOffset = info.temporalOffset;
    if (temporalOffset == 0) {
        rollout = 0;
        return true;
    }
    if (temporalOffset == tagSAMPLEBASEINFO::unknownOffset)
        return false;

    const std::uint64_t sampleCount = streamInfo.GetSampleCount(streamIndex);
    const auto signedLast = static_cast<std::int64_t>(last);
    if (signedLast + temporalOffset >= static_cast<std::int64_t>(sampleCount)) {
        rollout = static_cast<std::uint64_t>(std::max<std::int64_t>(temporalOffset, 0));
        return true;
    }
    for (std::int64_t j = std::max<std::int64_t>(temporalOffset, 1);
         static_cast<std::uint64_t>(signedLast + j) < sampleCount; ++j) {
        // A sample that the plug-in cannot describe is no I frame.
        tagSAMPLEBASEINFO next;
        if (streamInfo.GetSampleBaseInfo(streamIndex, last + static_cast<std::uint64_t>(j), &next) >= 0 &&
            next.isFrameType_I()) {
            rollout = static_cast<std::uint64_t>(j - 1);
            return true;
        }
    }
    rollout = sampleCount - last;
    return true;
}

} // namespace

IMediaFileSliceReader_ptr OzmSourceProcessor::Impl::initializeTrackReader(std::size_t index,
                                                                          const UzoPtr<IVoskStreamInfo>& streamInfo,
                                                                          std::uint32_t streamIndex,
                                                                          TrackCapabilityChoiceStatus& status)
{
    // The stream info was prepared by the container when it was created.
    const std::uint32_t modes = streamInfo->GetAccessModes(streamIndex);
    status.m_streamInfo = streamInfo;
    status.m_streamIndex = streamIndex;

    std::map<OzmAccessMode, IMediaFileSliceReader_ptr> readers;
    if (modes & VoskAccessMode_SampleMapper) {
        VANTREL_LOG_INFO(L"OzmSourceProcessor supports Sample Mapper mode for track index " << index);
        setupTrackReaderWithSampleMapperMode(index, status, readers[VoskAccessMode_SampleMapper]);
    }
    if (modes & VoskAccessMode_SampleProvider) {
        VANTREL_LOG_INFO(L"OzmSourceProcessor supports Sample Provider mode for track index " << index);
        setupTrackReaderWithSampleProviderMode(index, status, readers[VoskAccessMode_SampleProvider]);
    }
    if (modes & VoskAccessMode_CompressedSampleProvider) {
        VANTREL_LOG_INFO(L"OzmSourceProcessor supports Compressed Sample Provider mode for track index " << index);
        setupTrackReaderWithCompressedSampleProviderMode(index, status,
                                                         readers[VoskAccessMode_CompressedSampleProvider]);
    } else if (modes == 0) {
        KIV_THROW(OperationNotAllowed, L"Cannot find supported access mode for track index " << index << L".");
    }
    if (status.m_trackCapabilities.empty())
        KIV_THROW(OperationNotAllowed, L"Track with index " << index
                                                            << L" is not supported in either Sample Mapper or Sample "
                                                               L"Provider or Compressed Sample Provider modes.");
    return readers[status.m_chosenCapability.mode];
}

void OzmSourceProcessor::Impl::setupTrackReaderWithSampleMapperMode(std::size_t index,
                                                                    TrackCapabilityChoiceStatus& status,
                                                                    IMediaFileSliceReader_ptr& reader)
{
    const EssenceTrackInfo_ptr& target = targetTrack(index);
    if (!checkSampleMapperModeSupported(target)) {
        VANTREL_LOG_INFO(L"Rejecting Sample Mapper mode for track index " << index
                                                                          << L" as essence encoding is unknown.");
        return;
    }
    const auto mapper = streamAccessor<IVoskStreamMapper>(status, VoskAccessMode_SampleMapper);
    if (!mapper)
        KIV_THROW(IOError, L"Could not get Sample Mapper stream for track index = " << index << L".");
    IMediaFileSliceReader_ptr mapperReader = processStreamMapperTrack(index, status, mapper);
    if (!mapperReader)
        return;
    status.m_trackCapabilities.push_back({VoskAccessMode_SampleMapper, target, {}});
    status.m_chosenCapability = status.m_trackCapabilities.back();
    reader = std::move(mapperReader);
}

std::uint64_t OzmSourceProcessor::Impl::playStartSample(std::size_t index, const Rational32& sampleRate) const
{
    // The entry's start lies on the source's time line, where the source track's own filler comes first; the cut has
    // already shortened the target track's.
    const Rational64 intoEssence = m_trackIOEntries[index].start - sourceTrack(index).m_preFillerLength;
    const Rational64 position =
        (intoEssence < 0 ? Rational64(0) : intoEssence) + targetTrack(index)->m_essencePreCharge;
    return nonNegativeUnits(position, sampleRate);
}

IMediaFileSliceReader_ptr OzmSourceProcessor::Impl::processStreamMapperTrack(std::size_t index,
                                                                             TrackCapabilityChoiceStatus& status,
                                                                             const UzoPtr<IVoskStreamMapper>& mapper)
{
    const EssenceTrackInfo& target = *targetTrack(index);
    KIV_ENFORCE(target.m_framePreCharge.has_value(), InvalidValue, L"Frame precharge was not set in track " << index);
    tagENCODINGUNITBASEINFO firstUnit;
    if (mapper->GetEncodedUnitCount() == 0 || mapper->GetEncodedUnitInfo(0, &firstUnit) < 0) {
        VANTREL_LOG_WARN(L"Failed to retrieve first encoded unit for track "
                         << index << L". Discarding SampleMapper mode for that track.");
        return nullptr;
    }

    std::shared_ptr<OzmSampleMapperSliceReader>& reader = m_sampleMapperReaders[target.m_packageUID];
    if (!reader)
        reader = std::make_shared<OzmSampleMapperSliceReader>();
    const Rational32 samplesPerEditUnit = target.m_sampleRate / target.m_editRate;
    reader->setTrackMapper(index, mapper);
    reader->setGroupDataWhenPossible(index, target.m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_SOUND);
    reader->setSamplesPerEditUnit(index, samplesPerEditUnit);

    const TrackIOEntry& entry = m_trackIOEntries[index];
    const std::uint64_t preChargeSamples = nonNegativeUnits(*target.m_framePreCharge, target.m_sampleRate);
    const Rational64 intoEssence = entry.start - sourceTrack(index).m_preFillerLength;
    const Rational64 playPosition = (intoEssence < 0 ? Rational64(0) : intoEssence) + target.m_essencePreCharge;
    const Core::Int64 playEditUnit = units(playPosition, target.m_editRate);
    const Rational64 startSamples = Rational64(playEditUnit) * Rational64(samplesPerEditUnit);
    const auto startSample = static_cast<std::uint64_t>((startSamples.numerator() + startSamples.denominator() - 1) /
                                                        startSamples.denominator());

    if (entry.start > 0 && preChargeSamples == 0) {
        tagSAMPLEBASEINFO info;
        const bool readable = status.m_streamInfo->GetSampleBaseInfo(status.m_streamIndex, startSample, &info) >= 0;
        const bool known = info.temporalOffset == 0 || (info.temporalOffset != tagSAMPLEBASEINFO::unknownOffset &&
                                                        info.keyFrameOffset != tagSAMPLEBASEINFO::unknownOffset);
        if (!readable || !known) {
            VANTREL_LOG_INFO(L"Failed to compute frame PreCharge for the starting play position for track index "
                             << index << L". Discarding SampleMapper mode for that track.");
            return nullptr;
        }
    }
    reader->setTrackPosition(index, startSample > preChargeSamples ? startSample - preChargeSamples : 0);

    const Core::Int64 lengthEditUnits = units(entry.length, target.m_editRate);
    if (m_cutInfo && m_cutInfo->m_duration.numerator() > 0 && lengthEditUnits != 0) {
        const Rational64 lastSamples = Rational64(playEditUnit + lengthEditUnits - 1) * Rational64(samplesPerEditUnit);
        const auto lastSample = static_cast<std::uint64_t>(lastSamples.numerator() / lastSamples.denominator());
        std::uint64_t rolloutSamples = 0;
        if (!computeSampleMapperRollout(*status.m_streamInfo, status.m_streamIndex, lastSample, rolloutSamples)) {
            VANTREL_LOG_INFO(L"Failed to compute roll-out for the last play position for track index "
                             << index << L". Discarding SampleMapper mode for that track.");
            return nullptr;
        }
        status.m_sampleMapperRollout =
            Rational64(static_cast<std::int64_t>(rolloutSamples) * target.m_sampleRate.denominator(),
                       target.m_sampleRate.numerator());
        m_trackIOEntries[index].rollout = status.m_sampleMapperRollout;
        reader->setTrackDuration(index, nonNegativeUnits(entry.length, target.m_sampleRate) + preChargeSamples);
    }
    return reader;
}

void OzmSourceProcessor::Impl::setupTrackReaderWithSampleProviderMode(std::size_t index,
                                                                      TrackCapabilityChoiceStatus& status,
                                                                      IMediaFileSliceReader_ptr& reader)
{
    const auto provider = streamAccessor<IVoskStreamProvider>(status, VoskAccessMode_SampleProvider);
    if (!provider)
        KIV_THROW(IOError, L"Could not get Sample Provider stream for track index = " << index << L".");

    VoskStreamType streamType = VoskStreamType_Unknown;
    const void* records = nullptr;
    std::size_t byteCount = 0;
    if (provider->GetBufferDescriptors(&streamType, &records, &byteCount) < 0)
        streamType = VoskStreamType_Unknown;

    std::vector<TrackCapability> capabilities;
    switch (streamType) {
    case VoskStreamType_Unknown: VANTREL_LOG_ERROR(L"Could not determine stream type in Sample Provider mode!"); return;
    case VoskStreamType_Image:
        setupAvailableBufferDescriptorsForTrack<Vosk::IMAGEBUFFERDESCRIPTOR, PictureTrackInfo>(index, capabilities,
                                                                                               records, byteCount);
        break;
    case VoskStreamType_Audio:
        setupAvailableBufferDescriptorsForTrack<Vosk::AUDIOBUFFERDESCRIPTOR, SoundTrackInfo>(index, capabilities,
                                                                                             records, byteCount);
        break;
    default:
        KIV_THROW(OperationNotAllowed, L"Unexpected Sample Provider stream type for track index = " << index << L".");
    }
    if (capabilities.empty())
        return;

    status.m_trackCapabilities.insert(status.m_trackCapabilities.end(), capabilities.begin(), capabilities.end());
    if (!status.m_chosenCapability.trackInfo) {
        status.m_chosenCapability = capabilities.front();
        reader = processStreamProviderTrack(index, status, provider, capabilities.front().bufferDescriptor,
                                            *capabilities.front().trackInfo);
    }
}

IMediaFileSliceReader_ptr OzmSourceProcessor::Impl::processStreamProviderTrack(
    std::size_t index, const TrackCapabilityChoiceStatus& status, const UzoPtr<IVoskStreamProvider>& provider,
    const std::vector<std::uint8_t>& descriptor, const EssenceTrackInfo& trackInfo)
{
    const std::uint64_t sampleCount = status.m_streamInfo->GetSampleCount(status.m_streamIndex);
    const std::uint64_t start = playStartSample(index, trackInfo.m_sampleRate);
    auto reader = std::make_shared<OzmSampleProviderSliceReader>(provider, descriptor, start,
                                                                 sampleCount == 0 ? UINT64_MAX : sampleCount,
                                                                 trackInfo.m_sampleRate / trackInfo.m_editRate);
    reader->setDuration(units(m_trackIOEntries[index].length, trackInfo.m_sampleRate));
    return reader;
}

IMediaFileSliceReader_ptr OzmSourceProcessor::Impl::createCompressedReader(std::size_t index,
                                                                           const TrackCapabilityChoiceStatus& status,
                                                                           const EssenceTrackInfo& trackInfo,
                                                                           bool rebuild)
{
    const auto provider =
        streamAccessor<IVoskStreamCompressedProvider>(status, VoskAccessMode_CompressedSampleProvider);
    if (!provider)
        KIV_THROW(IOError, L"Could not get Compressed Sample Provider stream for track index = " << index << L".");

    // A new accessor stands at the start of the stream, so a rebuilt reader is sought like the first one.
    const std::uint64_t position = playStartSample(index, trackInfo.m_sampleRate);
    std::uint64_t preCharge = 0;
    if (provider->Seek(position, &preCharge) < 0) {
        if (rebuild)
            KIV_THROW(IOError, L"Compressed Sample Provider of track index "
                                   << index << L" failed to seek to the position " << position << L".");
        VANTREL_LOG_WARN(L"Discarding CompressedSampleProvider mode for track index "
                         << index << L" due to seek failed to the position " << position << L".");
        return nullptr;
    }
    return std::make_shared<OzmCompressedSampleProviderSliceReader>(
        provider, nonNegativeUnits(m_trackIOEntries[index].length, trackInfo.m_sampleRate));
}

void OzmSourceProcessor::Impl::setupTrackReaderWithCompressedSampleProviderMode(std::size_t index,
                                                                                TrackCapabilityChoiceStatus& status,
                                                                                IMediaFileSliceReader_ptr& reader)
{
    const EssenceTrackInfo_ptr& target = targetTrack(index);
    IMediaFileSliceReader_ptr compressedReader = createCompressedReader(index, status, *target, false);
    if (!compressedReader || !checkCompressedSampleProviderModeSupported(target))
        return;
    status.m_trackCapabilities.push_back({VoskAccessMode_CompressedSampleProvider, target, {}});
    status.m_chosenCapability = status.m_trackCapabilities.back();
    reader = std::move(compressedReader);
    m_trackIOEntries[index].rollout = unlimitedRollout;
}

IMediaFileSliceReader_ptr OzmSourceProcessor::Impl::rebuildTrackReader(std::size_t index,
                                                                       TrackCapabilityChoiceStatus& status,
                                                                       const TrackCapability& capability)
{
    switch (capability.mode) {
    case VoskAccessMode_SampleMapper:
        // The compressed form, set up after it, may have replaced the mapper's roll-out.
        m_trackIOEntries[index].rollout = status.m_sampleMapperRollout;
        return m_sampleMapperReaders.at(capability.trackInfo->m_packageUID);
    case VoskAccessMode_SampleProvider: {
        const auto provider = streamAccessor<IVoskStreamProvider>(status, VoskAccessMode_SampleProvider);
        if (!provider)
            KIV_THROW(IOError, L"Could not get Sample Provider stream for track index = " << index << L".");
        m_trackIOEntries[index].rollout = 0;
        return processStreamProviderTrack(index, status, provider, capability.bufferDescriptor, *capability.trackInfo);
    }
    case VoskAccessMode_CompressedSampleProvider:
        m_trackIOEntries[index].rollout = unlimitedRollout;
        return createCompressedReader(index, status, *capability.trackInfo, true);
    }
    KIV_THROW(InvalidState, L"Unknown access mode " << static_cast<std::uint32_t>(capability.mode) << L".");
}

void OzmSourceProcessor::Impl::chooseMasterTrackAndDurations()
{
    Rational64 largest{0, 1};
    for (std::size_t i = 0; i < m_trackIOEntries.size(); ++i) {
        const TrackIOEntry& entry = m_trackIOEntries[i];
        const OzmAccessMode mode = m_trackCapabilityChoices.at(i).m_chosenCapability.mode;
        if (entry.sink && mode != VoskAccessMode_SampleProvider && largest < entry.rollout) {
            largest = entry.rollout;
            m_masterTrackIndex = i;
        }
    }
    if (m_masterTrackIndex >= m_trackIOEntries.size())
        return;

    const bool masterUnlimited = largest == unlimitedRollout;
    for (std::size_t i = 0; i < m_trackIOEntries.size(); ++i) {
        const TrackCapability& chosen = m_trackCapabilityChoices.at(i).m_chosenCapability;
        const TrackIOEntry& entry = m_trackIOEntries[i];
        if (chosen.mode == VoskAccessMode_SampleMapper) {
            const EssenceTrackInfo& track = *chosen.trackInfo;
            KIV_ENFORCE(track.m_framePreCharge.has_value(), InvalidValue,
                        L"Frame precharge was not set in track " << i);
            // The master reads on for as long as it must; so may the others.
            const std::uint64_t duration =
                masterUnlimited
                    ? OzmSampleMapperSliceReader::unboundedDuration
                    : nonNegativeUnits(*track.m_framePreCharge + entry.length + largest, track.m_sampleRate);
            m_sampleMapperReaders.at(track.m_packageUID)->setTrackDuration(i, duration);
        } else if (chosen.mode == VoskAccessMode_SampleProvider) {
            std::static_pointer_cast<OzmSampleProviderSliceReader>(entry.reader)->setDuration(-1);
        }
    }
}

} // namespace Vantrel::Processors::Ozm
