/*
 * Builds the track descriptions in which decoded samples can be offered, and measures edit unit
 * sizes by walking through a stream's samples. Raw descriptor records are translated into picture
 * or sound infos, which then take timing, identity and source details from the target track of the
 * same index and join a capability list. The overload that takes two track infos copies what both
 * kinds share; the indexed overloads check the kind, call it and add their own fields. The
 * measurement works on the target tracks and on the stream infos kept with the capability choices,
 * so those must be filled in first.
 */
#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Ozm/OzmUtilities.h"
#include "Processors/Ozm/OzmSourceProcessorImpl.h"

#include <cstring>

namespace Vantrel::Processors::Ozm {

// Appends to the list and keeps what is already there. A record that cannot be translated is
// skipped, so there may be fewer new entries than records. A null pointer adds nothing.
template <class Descriptor, class Info>
void OzmSourceProcessor::Impl::setupAvailableBufferDescriptorsForTrack(std::size_t index,
                                                                       std::vector<TrackCapability>& capabilities,
                                                                       const void* records, std::size_t byteCount)
{
    // Only a whole number of records is taken as a list of formats.
    if (!records || byteCount % sizeof(Descriptor) != 0)
        return;
    const auto* const bytes = static_cast<const std::uint8_t*>(records);
    for (std::size_t offset = 0; offset < byteCount; offset += sizeof(Descriptor)) {
        Descriptor descriptor;
        // The bytes need not be aligned for the descriptor type, so the record is copied instead
        // of being read through a cast pointer.
        std::memcpy(&descriptor, bytes + offset, sizeof descriptor);
        const auto track = std::make_shared<Info>();
        if (!Vantrel::Ozm::OzmUtilities::translateBufferDescriptor(descriptor, *track))
            continue;
        customizeSampleProviderTrackInfo(index, *track);
        // The raw record is copied next to its translation, so the capability does not depend on
        // the caller's buffer afterwards.
        capabilities.push_back({VoskAccessMode_SampleProvider, track,
                                std::vector<std::uint8_t>(bytes + offset, bytes + offset + sizeof(Descriptor))});
    }
}

// The template's body is in a source file, so other translation units can link only to the pairs
// instantiated here. A further pair needs its own line.
template void
OzmSourceProcessor::Impl::setupAvailableBufferDescriptorsForTrack<Vosk::IMAGEBUFFERDESCRIPTOR, PictureTrackInfo>(
    std::size_t, std::vector<TrackCapability>&, const void*, std::size_t);
template void
OzmSourceProcessor::Impl::setupAvailableBufferDescriptorsForTrack<Vosk::AUDIOBUFFERDESCRIPTOR, SoundTrackInfo>(
    std::size_t, std::vector<TrackCapability>&, const void*, std::size_t);

// Overwrites these fields whatever the translation put there. The indexed overloads call it before
// setting their own values, so that theirs win, as with the sound sample rate.
void OzmSourceProcessor::Impl::customizeSampleProviderTrackInfo(const EssenceTrackInfo& source,
                                                                EssenceTrackInfo& track) const
{
    track.m_editRate = source.m_editRate;
    track.m_sampleRate = source.m_sampleRate;
    track.m_essencePreCharge = source.m_essencePreCharge;
    // Decoded samples need nothing decoded before them.
    track.m_framePreCharge = Rational64(0, 1);
    track.m_mediaContainer = source.m_mediaContainer;
    track.m_mediaContainerGUID = source.m_mediaContainerGUID;
    track.m_physicalSourceTrackIDs = source.m_physicalSourceTrackIDs;
    track.m_packageUID = source.m_packageUID;
    track.m_mediaFile = source.m_mediaFile;
    track.m_preFillerLength = source.m_preFillerLength;
    track.m_postFillerLength = source.m_postFillerLength;
}

void OzmSourceProcessor::Impl::customizeSampleProviderTrackInfo(std::size_t index, PictureTrackInfo& track) const
{
    const EssenceTrackInfo_ptr& source = targetTrack(index);
    const auto* const picture = dynamic_cast<const PictureTrackInfo*>(source.get());
    // Both the class and the stored track type have to say picture; either one alone is not
    // enough.
    if (!picture || source->m_trackType != TrackInfo::ASSETINFO_TRACKTYPE_PICTURE)
        KIV_THROW(InvalidElement, L"Failed to customize SampleProvider picture stream track info as source metadata "
                                  L"track kind is '"
                                      << Kiv::Basic::enumToWString(source->m_trackType) << L"' for track index '"
                                      << index << L"'.");
    customizeSampleProviderTrackInfo(*source, track);
    track.m_displayAspectRatio = picture->m_displayAspectRatio;
    track.m_cdciData = picture->m_cdciData;
    track.m_rgbaData = picture->m_rgbaData;
    track.m_alphaSampleDepth = picture->m_alphaSampleDepth;
    track.m_alphaTransparency = picture->m_alphaTransparency;
    track.m_alphaPremultiplied = picture->m_alphaPremultiplied;
    track.m_transferCharacteristic = picture->m_transferCharacteristic;
    PictureTrackInfoHandler::transformColorLevels(*picture, track);
    constexpr bool checkOnly = false;
    // Runs last, so that it works on the fields as assigned above.
    PictureTrackInfoHandler::fix(track, checkOnly);
}

void OzmSourceProcessor::Impl::customizeSampleProviderTrackInfo(std::size_t index, SoundTrackInfo& track) const
{
    const EssenceTrackInfo_ptr& source = targetTrack(index);
    const auto* const sound = dynamic_cast<const SoundTrackInfo*>(source.get());
    if (!sound || source->m_trackType != TrackInfo::ASSETINFO_TRACKTYPE_SOUND)
        KIV_THROW(InvalidElement, L"Failed to customize SampleProvider sound stream track info as source metadata "
                                  L"track kind is '"
                                      << Kiv::Basic::enumToWString(source->m_trackType) << L"' for track index '"
                                      << index << L"'.");
    customizeSampleProviderTrackInfo(*source, track);
    track.m_audioSamplingRate = sound->m_audioSamplingRate;
    // The wave data stems from the translated descriptor, while the sampling rate was just taken
    // from the source track, so the values that depend on the rate are worked out again.
    if (track.m_waveData) {
        track.m_sampleRate = track.m_audioSamplingRate;
        // Block size times rate: 4 bytes at 48000/1 give 192000. Multiplying before the integer
        // division keeps the fraction of a rate whose denominator is not 1.
        track.m_waveData->m_avgBytesPerSecond =
            static_cast<std::uint32_t>(static_cast<std::int32_t>(track.m_waveData->m_blockAlign) *
                                       track.m_audioSamplingRate.numerator() / track.m_audioSamplingRate.denominator());
    }
    track.m_channelData = sound->m_channelData;
    constexpr bool checkOnly = false;
    SoundTrackInfoHandler::fix(track, checkOnly);
}

void OzmSourceProcessor::Impl::fillBoundedEditUnitSize()
{
    for (std::size_t i = 0; i < m_trackIOEntries.size(); ++i) {
        EssenceTrackInfo& track = *targetTrack(i);
        // A size that is already known stays, and a non-empty rule map limits the work to the
        // track types it lists.
        if (track.m_boundedEditUnitSize != 0 ||
            (!m_deepSearchByTrackType.empty() && !m_deepSearchByTrackType.contains(track.m_trackType)))
            continue;
        const bool deep = shallDeepSearch(m_deepSearchByTrackType, track.m_trackType);
        const TrackCapabilityChoiceStatus& status = m_trackCapabilityChoices.at(i);
        IVoskStreamInfo& streamInfo = *status.m_streamInfo;
        const std::uint64_t sampleCount = streamInfo.GetSampleCount(status.m_streamIndex);
        if (sampleCount == 0)
            continue;

        const bool grouped = track.m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_SOUND;
        bool found = false;
        std::uint64_t k = 0;
        while (k < sampleCount) {
            tagSAMPLEBASEINFO info;
            const bool readable = streamInfo.GetSampleBaseInfo(status.m_streamIndex, k, &info) >= 0;
            const std::uint64_t group = std::max<std::uint64_t>(info.sampleGroupCount, 1);
            // A readable sound group is passed over as a whole, anything else sample by sample.
            // The step is at least 1, so the loop always ends.
            k += grouped && readable ? group : 1;
            if (!readable)
                continue;
            const std::uint64_t size = grouped ? info.sampleSize * group : info.sampleSize;
            if (size > UINT32_MAX)
                KIV_THROW(InvalidValue, L"Type size exceeded when converting from unsigned value.");
            // Without the deep search, one differing size means that the track has no constant
            // size: 100 followed by 120 gives 0 and ends the walk.
            if (found && size != track.m_boundedEditUnitSize && !deep) {
                track.m_boundedEditUnitSize = 0;
                break;
            }
            // With the deep search the largest size wins: 100, 120 and 90 give 120. Empty samples
            // at the start do not count as a first size.
            if (size > track.m_boundedEditUnitSize) {
                track.m_boundedEditUnitSize = static_cast<std::uint32_t>(size);
                found = true;
            }
        }
    }
}

} // namespace Vantrel::Processors::Ozm
