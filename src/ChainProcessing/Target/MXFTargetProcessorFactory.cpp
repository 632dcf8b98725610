/*
 * Picks the MXF writer for a target and builds it: the first picture track is tested against one
 * coding after another, and the first match wins. XDCAM or D-10 pictures whose other tracks do not
 * suit the special writer fall through to the later tests and at the end to the general writer,
 * which also serves targets without a picture. Edit rates are checked before any writer is built.
 * The OP-Atom provider builds its own writer and shares only that check.
 */
#include "ChainProcessing/Target/MXFTargetProcessorFactory.h"

#include "Core/Rates.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/AssetInfo.h"
#include "Model/PhysicalSourceTrackInfo.h"
#include "Model/TrackCast.h"
#include "PresetsAndOverrides/DocumentParser.h"
#include "PresetsAndOverrides/Utilities.h"
#include "Processors/Op1a/Flavours/MXFTargetProcessorAVC.h"
#include "Processors/Op1a/Flavours/MXFTargetProcessorAVCLongGOP.h"
#include "Processors/Op1a/Flavours/MXFTargetProcessorDV.h"
#include "Processors/Op1a/Flavours/MXFTargetProcessorIMX.h"
#include "Processors/Op1a/Flavours/MXFTargetProcessorJ2K.h"
#include "Processors/Op1a/Flavours/MXFTargetProcessorXDCAM.h"
#include "Processors/Op1a/MXFTargetProcessor.h"

#include <algorithm>

namespace Vantrel::ChainProcessing {

using namespace PresetsAndOverrides;
using namespace Processors::Op1a;

namespace {

/// What the one sound element of D-10 holds.
constexpr std::uint32_t d10SoundChannels = 8;

// One MPEG-1 sound track among many is enough to keep XDCAM pictures away from their own writer.
bool hasMPEG1Audio(const AssetInfo& assetInfo)
{
    return std::any_of(assetInfo.m_tracks.begin(), assetInfo.m_tracks.end(), [](const EssenceTrackInfo_ptr& track) {
        const auto* const sound = qv_track_cast<SoundTrackInfo>(track.get());
        return sound && SoundTrackInfoHandler::isMPEG1Audio(*sound);
    });
}

// A preset's audio structure outranks the channels counted in the tracks. With one, the tracks
// must be mono and an even number up to 8: 4 mono tracks fit, while 3 mono tracks or 2 stereo ones
// do not. Without one, only the total counts, so 5 channels fit.
bool soundFitsD10(const AssetInfo& assetInfo, const TargetPresets* presets)
{
    const auto structure = presets ? PresetsAndOverrides::Utilities::findAudioPresets(*presets) : nullptr;
    if (!structure)
        return AssetInfoHandler::soundChannelsCount(assetInfo) <= d10SoundChannels;
    return structure->m_channelsPerAudioTrack <= 1 && structure->m_numberOfAudioTracks <= d10SoundChannels &&
           structure->m_numberOfAudioTracks % 2 == 0;
}

// True if physical source tracks are present and either the constraint template asks for them or
// their timecode runs at another edit rate than the target, such as 25 against 50. A missing
// timecode track counts as no difference.
bool encodesPhysicalSource(const AssetInfo& assetInfo, const TargetPresets* presets)
{
    if (assetInfo.m_sourceInfo.m_physicalSourceTracks.empty())
        return false;
    if (presets && PresetsAndOverrides::Utilities::hasContainerConstraintTemplate(
                       presets->m_containerConstraints, ContainerTemplate::ENCODE_ZUVO_PHYSICAL_SOURCE))
        return true;
    const auto& timecodeTrack = assetInfo.m_sourceInfo.m_physicalSourceTimecodeTrack;
    return timecodeTrack && timecodeTrack->m_editRate != AssetInfoHandler::computeEditRate(assetInfo);
}

// Compares the sum of identifiers with the sum of channels, not track by track. Eight mono tracks
// with one identifier each give 8 of 8 and pass, none at all passes, and 3 of 8 fails.
bool allOrNoChannelsHaveAPhysicalSource(const AssetInfo& assetInfo)
{
    std::size_t identifiers = 0;
    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks) {
        if (const auto* sound = qv_track_cast<SoundTrackInfo>(track.get()))
            identifiers += sound->m_physicalSourceTrackIDs.size();
    }
    return identifiers == 0 || identifiers == AssetInfoHandler::soundChannelsCount(assetInfo);
}

// Data tracks rule the container out before the presets are read. A partly identified physical
// source matters only if it is to be encoded.
bool fitsD10Container(const AssetInfo& assetInfo, const FileBasedAsset& asset)
{
    if (AssetInfoHandler::dataTracksCount(assetInfo) > 0)
        return false;
    // Held in a local for the whole test, because the helpers get only the raw pointer, which may
    // be null when there are no presets.
    const TargetPresets_ptr presets = DocumentParser::presetsOf(asset);
    return soundFitsD10(assetInfo, presets.get()) &&
           (!encodesPhysicalSource(assetInfo, presets.get()) || allOrNoChannelsHaveAPhysicalSource(assetInfo));
}

} // namespace

Processors::PullTargetProcessor_ptr MXFTargetProcessorFactory::create(const MediaSessionInternal& session,
                                                                      const std::wstring& name,
                                                                      const IMediaAsset& targetAsset,
                                                                      AssetInfo_const_ptr targetAssetInfo) const
{
    const auto* const asset = dynamic_cast<const FileBasedAsset*>(&targetAsset);
    KIV_ENFORCE(asset != nullptr, InvalidState,
                L"Op1aTargetProcessorFactory supports only FileBasedAsset target assets.");
    requireOneEditRate(*targetAssetInfo);

    // The `type_identity` argument carries no data; it lets the template lambda deduce which
    // flavour to construct. Each flavour gets the same arguments and differs only in the suffix of
    // its name.
    const auto writer = [&]<class Flavour>(std::type_identity<Flavour>, const wchar_t* suffix) {
        return std::make_shared<Flavour>(session, name + suffix, targetAssetInfo, *asset);
    };

    using Picture = PictureTrackInfoHandler;
    // The order of the tests is part of the choice, since a track that answers to two of them goes
    // to the earlier writer. Only track 0 is asked, so further picture tracks have no say here.
    if (const PictureTrackInfo_const_ptr picture = AssetInfoHandler::pictureTrack(*targetAssetInfo, 0)) {
        if (Picture::isDV(*picture))
            return writer(std::type_identity<MXFTargetProcessorDV>(), L"_MXFTargetProcessorDV");
        if (Picture::isAVCIntra(*picture) || Picture::isXAVCIntra(*picture))
            return writer(std::type_identity<MXFTargetProcessorAVC>(), L"_MXFTargetProcessorAVC");
        if (Picture::isAVCLongGOP(*picture) || Picture::isH264(*picture))
            return writer(std::type_identity<MXFTargetProcessorAVCLongGOP>(), L"_MXFTargetProcessorAVCLongGOP");
        if (Picture::isXDCAM(*picture) && !hasMPEG1Audio(*targetAssetInfo))
            return writer(std::type_identity<MXFTargetProcessorXDCAM>(), L"_MXFTargetProcessorXDCAM");
        if (Picture::isD10Video(*picture) && fitsD10Container(*targetAssetInfo, *asset))
            return writer(std::type_identity<MXFTargetProcessorIMX>(), L"_MXFTargetProcessorIMX");
        if (Picture::isJ2K(*picture))
            return writer(std::type_identity<MXFTargetProcessorJ2K>(), L"_MXFTargetProcessorJ2K");
    }
    // The writer creates its file; what it would refuse once it reads the essence is refused before.
    for (std::size_t index = 0; index < AssetInfoHandler::pictureTracksCount(*targetAssetInfo); ++index)
        MXFTargetProcessor::requirePictureAnalyzer(*AssetInfoHandler::pictureTrack(*targetAssetInfo, index));
    return writer(std::type_identity<MXFTargetProcessor>(), L"_MXFTargetProcessor");
}

// Each track is compared with the one before it, so the first mismatch is the one reported: 25,
// 25, 50 fails at the third track. The comparison is exact, so 30000/1001 and 30 are different
// rates.
void requireOneEditRate(const AssetInfo& assetInfo)
{
    Rational32 editRate;
    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks) {
        if (!(editRate == 0 || track->m_editRate == editRate))
            KIV_THROW(InvalidFormat, L"Target track has edit rate "
                                         << track->m_editRate << L" which is different to other's " << editRate
                                         << L": the target's files hold tracks of one edit rate.");
        editRate = track->m_editRate;
    }
}

} // namespace Vantrel::ChainProcessing
