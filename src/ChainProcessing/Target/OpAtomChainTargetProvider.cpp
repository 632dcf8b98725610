/*
 * Fits a job's tracks to OP-Atom files, one per track, and adds the making of a head frame to the
 * picture processing. `setup` must come first, as it keeps the head frame's offset for the
 * injector step. Sound is split into mono targets and data that is not ancillary is dropped, which
 * leaves tracks that the validation accepts. The injector step may also claim the clip's folder in
 * the session, so it has an effect beyond the injector it is given.
 */
#include "ChainProcessing/Target/OpAtomChainTargetProvider.h"

#include "ChainProcessing/Injectors/CombinedChainInjector.h"
#include "ChainProcessing/Injectors/HeadFrameExtractorChainInjector.h"
#include "ChainProcessing/Strategies/PictureProcessingStrategy.h"
#include "ChainProcessing/Target/DVCProHDRates.h"
#include "ChainProcessing/Target/MXFTargetProcessorFactory.h"
#include "ChainProcessing/Target/SoundLayout.h"
#include "Core/VantrelObjectHelper.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Basic/EnumHelper.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "Model/DataTrackInfo.h"
#include "Model/TrackCast.h"
#include "Processors/OpAtom/MoravelOpAtomTargetProcessor.h"
#include "Utilities/Config.h"
#include "Utilities/Media/PictureEssenceCodingMapping.h"
#include "Utilities/WarningQueue.h"

#include <Vantrel/MediaParameters.h>

namespace Vantrel::ChainProcessing {

using Sound = SoundTrackInfoHandler;

namespace {

// The channel rules hold for uncompressed sound only; compressed tracks pass with any count. PCM
// split by `customizeTargetSoundTracks` has one channel and so passes.
void validateSound(const SoundTrackInfo& sound)
{
    if (Sound::essenceEncodingFamily(sound) != SOUNDESSENCEENCODINGFAMILY_UNCOMPRESSED)
        return;
    if (sound.m_channelsCount == 0)
        KIV_THROW(OperationNotAllowed, L"Unexpected sound track with '0' channels.");
    if (sound.m_channelsCount > 1)
        KIV_THROW(NotImplemented, L"Cannot pass a multi-channel audio essence into the OpAtom target processor.");
}

bool isAncillary(const DataTrackInfo& data)
{
    return data.m_dataEssenceEncodingFamily == DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_ANC;
}

} // namespace

void OpAtomChainTargetProvider::setup(const MediaSessionInternal& session, const IMediaAsset& targetAsset,
                                      const MediaParameters& mediaParameters)
{
    FileChainTargetProvider::setup(session, targetAsset, mediaParameters);
    m_headFrameOffset = mediaParameters.headFrameOffset();
}

// The casts are to references, so a track whose type tag disagrees with its class throws
// `std::bad_cast` instead of being read wrongly.
void OpAtomChainTargetProvider::validateTargetTrack(const EssenceTrackInfo& track) const
{
    switch (track.m_trackType) {
    case TrackInfo::ASSETINFO_TRACKTYPE_PICTURE:
        return requireDVCProHDEditRate(dynamic_cast<const PictureTrackInfo&>(track), L"OP Atom");
    case TrackInfo::ASSETINFO_TRACKTYPE_SOUND: return validateSound(dynamic_cast<const SoundTrackInfo&>(track));
    case TrackInfo::ASSETINFO_TRACKTYPE_COMPOUND:
        KIV_THROW(NotImplemented, L"Compound tracks wrapping to OpAtom is not supported.");
    case TrackInfo::ASSETINFO_TRACKTYPE_DATA: {
        const auto& data = dynamic_cast<const DataTrackInfo&>(track);
        if (!isAncillary(data))
            KIV_THROW(InvalidFormat, L"Vantrel doesn't support writing data essence track with encoding '"
                                         << Kiv::Basic::enumToWString(data.m_dataEssenceEncodingFamily)
                                         << L"' to OpAtom.");
        return;
    }
    default:
        KIV_THROW(OperationNotAllowed, L"Track with unknown type was found while creating OpAtom target processor.");
    }
}

// The count of silent tracks is left as the caller set it, so this container asks for no padding.
void OpAtomChainTargetProvider::customizeTargetSoundTracks(SoundTrackMappings& mappings, std::size_t&) const
{
    const bool keepsDolbyEPairs =
        Utilities::Config::instance().soundProcessing().preserveOpAtomDolbyEChannelStructure();
    for (SoundTrackMapping& mapping : mappings) {
        SoundTrackInfo& target = *mapping.m_targetGroup.m_tracks.front();
        if (Sound::isDolbyEAudio(target)) {
            // Skips the whole fitting, not just the split: wrapping, encoding and number of
            // targets stay as they came.
            if (keepsDolbyEPairs)
                continue;
            // Split like PCM, so its wave data must describe one channel as well.
            target.m_channelsCount = 1;
            // Rebuilt here because the count is already 1 by now, so `setChannelCount` below
            // returns before it would touch the wave data.
            if (target.m_waveData)
                target.m_waveData = Sound::constructWaveData(target.m_audioSamplingRate, 1, target.m_quantizationBits);
        }
        if (target.m_soundEssenceWrapping == SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331)
            target.m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382;
        if (target.m_soundEssenceEncoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_AIFF)
            target.m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;
        // Neither the bit rate is divided by, nor are clones made for, a channel count of 0, which a source gets
        // whose descriptor names none.
        setChannelCount(target, 1);
        // Comes last, since the clones copy the first target as it stands. A source of 8 channels
        // ends with 8 mono targets, 7 of them clones.
        addTargetPerSourceChannel(mapping);
    }
}

// A track that `validateTargetTrack` would refuse with an exception is given up here with a
// warning, so the rest of the clip can still be written.
void OpAtomChainTargetProvider::customizeTargetDataTracks(DataTrackMappings& mappings) const
{
    constexpr wchar_t dropped[] =
        L"Vantrel doesn't support writing non-ancillary data essence to the OpAtom container. Track will "
        L"not be wrapped.";
    for (DataTrackMapping& mapping : mappings) {
        for (DataTrackInfo_ptr& target : mapping.m_targetGroup.m_tracks) {
            if (!target || isAncillary(*target))
                continue;
            Utilities::WarningHelper::pushGenericWarning(dropped);
            VANTREL_LOG_WARN(dropped);
            // Only the pointer is cleared; the slot stays in the group, so its size does not
            // change and readers must expect a null target. That is also why null is tested above.
            target.reset();
        }
    }
}

// Works on exactly one picture mapping with one source and one target. No mapping at all is
// refused too, so this is not to be called for a job without pictures.
void OpAtomChainTargetProvider::customizePictureProcessingInjector(const PictureTrackMappings& mappings,
                                                                   std::unique_ptr<IChainInjector>& injector) const
{
    requireSetUp();
    if (!(mappings.size() == 1 && mappings.front().m_sourceGroup.m_tracks.size() == 1 &&
          mappings.front().m_targetGroup.m_tracks.size() == 1))
        KIV_THROW(InvalidStructure, L"Vantrel doesn't support wrapping multiple picture tracks to OpAtom.");
    const PictureTrackMapping& mapping = mappings.front();
    // Returns before the folder is claimed, so with alpha neither the folder nor the injector is
    // touched.
    if (PictureTrackInfoHandler::hasAlpha(*mapping.m_sourceGroup.m_tracks.front())) {
        VANTREL_LOG_INFO(L"HeadFrame extractor is not inserted as source picture track has active alpha signaled.");
        return;
    }

    const wchar_t* metaFilePath = targetAsset().metaFilePath();
    // A `std::wstring` cannot be made from a null pointer. An empty path skips the folder checks,
    // but the extractor is still inserted and gets that empty path.
    const std::wstring headFramePath = metaFilePath ? metaFilePath : L"";
    // A folder that holds a clip, or that another job writes a clip into, is refused for that, before the head frame's
    // extractor looks for its own file there, which would be the other job's.
    if (!headFramePath.empty()) {
        using Processors::OpAtom::MoravelOpAtomTargetProcessor;
        MoravelOpAtomTargetProcessor::newAAFPath(targetAsset());
        MoravelOpAtomTargetProcessor::claimFolder(session(), MoravelOpAtomTargetProcessor::aafFolderOf(targetAsset()));
    }
    // Only the yes or no is wanted; the output track and the complexity are thrown away.
    const auto accepts = [](const IChainInjector& candidate, const EssenceTrackInfo_const_ptr& track) {
        EssenceTrackInfo_const_ptr output;
        int complexity = 0;
        return candidate.computeTrackComplexity(track, output, complexity);
    };
    // An injector that can be extended takes the head frame step into itself and is not asked
    // whether it accepts the track. The cast of a null injector gives null, so that case goes on
    // below.
    if (auto* extendable = dynamic_cast<IExtendableChainInjector*>(injector.get())) {
        extendable->insertExtension(
            std::make_unique<HeadFrameExtractorInjectorExtension>(session(), headFramePath, m_headFrameOffset));
        return;
    }

    auto extractor = std::make_unique<HeadFrameExtractorChainInjector>(session(), headFramePath, m_headFrameOffset);
    // The extractor is asked about the pictures it will really get: behind another injector those
    // are the target's, on its own they are the source's.
    const EssenceTrackInfo_const_ptr asked = injector
                                                 ? EssenceTrackInfo_const_ptr(mapping.m_targetGroup.m_tracks.front())
                                                 : EssenceTrackInfo_const_ptr(mapping.m_sourceGroup.m_tracks.front());
    if (!accepts(*extractor, asked)) {
        // Separates the causes of a refusal. Compressed pictures without a decoder get a message
        // that names their format; anything else gets the general one.
        const PictureTrackInfo_const_ptr pictures = qv_track_cast<PictureTrackInfo>(asked);
        if (pictures && PictureTrackInfoHandler::isCompressed(*pictures) &&
            !PictureProcessingStrategy::isDecodable(*pictures))
            KIV_THROW(InvalidFormat,
                      L"The clip's head frame cannot be made, as no decoder reads its pictures, whose coding is not "
                      L"read: '"
                          << PictureTrackInfoHandler::formatDescription(*pictures) << L"'."
                          << (pictures->m_unreadCoding
                                  ? L" They are " +
                                        Utilities::Media::PictureEssenceCodingMapping::nameOfUnreadCoding(
                                            *pictures->m_unreadCoding) +
                                        L"."
                                  : std::wstring()));
        KIV_THROW(InvalidFormat, L"Failed to insert HeadFrameExtractor to custom picture processing injector.");
    }
    if (!injector) {
        injector = std::move(extractor);
        return;
    }
    // The order is that of processing: the given injector first, then the extractor on its output.
    // `injector` is empty after the move until the last line puts the combination in its place.
    auto combined = std::make_unique<CombinedChainInjector>();
    combined->push_back(std::move(injector));
    combined->push_back(std::move(extractor));
    injector = std::move(combined);
}

Processors::PullTargetProcessor_ptr OpAtomChainTargetProvider::createTargetProcessor(const wchar_t* name,
                                                                                     AssetInfo_const_ptr assetInfo)
{
    requireSetUp();
    // The OP1a factory makes this check itself; this writer is built without that factory, so it
    // has to be made here.
    requireOneEditRate(*assetInfo);
    const std::wstring processorName = std::wstring(name) + L"_MoravelOpAtomTargetProcessor";
    return std::make_shared<Processors::OpAtom::MoravelOpAtomTargetProcessor>(session(), processorName.c_str(),
                                                                              std::move(assetInfo), targetAsset());
}

} // namespace Vantrel::ChainProcessing
