/*
 * Labels the first track of a cloned asset as a standard stereo group with left-total and
 * right-total channels. The entry point returns the clone unchanged unless that track is a sound
 * track, then builds the group, whose link ID comes from the physical source. One channel is made
 * per matching physical track, and its link ID is the group's with the last byte replaced. The
 * labels end up in a new `MultiChannelAudioInfo`, and the channel IDs also in the sound track's
 * channel data.
 */
#include "Processors/Op1a/Target/SyntheticMultiChannelAudio.h"

#include "Kiv/Assert.h"
#include "Model/AssetInfo.h"
#include "Model/MultiChannelAudioInfo.h"
#include "Model/SoundTrackInfo.h"

#include <ctime>
#include <iomanip>

namespace Vantrel::Processors::Op1a {

namespace {

using namespace MXF::SDK::Types;

struct RegisteredLabel {
    UniversalLabel label;
    const wchar_t* tagSymbol;
    const wchar_t* tagName;
};

/// From ST 2067-8.
namespace IMFCommonAudioLabels {
constexpr RegisteredLabel sgStandardStereo{"060e2b34.0401010d.03020220.01000000"_ul, L"sgST", L"Standard Stereo"};
constexpr RegisteredLabel leftTotal{"060e2b34.0401010d.03020120.03000000"_ul, L"chLt", L"Left Total"};
constexpr RegisteredLabel rightTotal{"060e2b34.0401010d.03020120.04000000"_ul, L"chRt", L"Right Total"};
} // namespace IMFCommonAudioLabels

// Works for groups and channels alike: the registered entry supplies the label, symbol and name,
// the caller the link ID. The tag name is set after construction, as the constructor is given only
// the symbol.
template <class Label>
std::shared_ptr<Label> makeLabel(const RegisteredLabel& registered, const UUID& linkID)
{
    auto label = std::make_shared<Label>(registered.label, linkID, registered.tagSymbol);
    label->m_mcaTagName = registered.tagName;
    return label;
}

// `localtime_r` fills a `tm` of the caller's, whereas `std::localtime` hands out storage shared
// between threads.
std::wstring localDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return KIV_TEXT(std::put_time(&local, L"%Y%m%d"));
}

std::shared_ptr<MCASoundfieldGroup> makeGroup(const AssetInfo& assetInfo)
{
    KIV_ENFORCE(
        assetInfo.m_multiChannelAudioInfo == nullptr, OperationNotAllowed,
        L"Multichannel audio information not allowed with enabled SYNTHETIC_MCA_GENERATION_FOR_NAB2019 toggle.");
    const std::optional<UMID32>& sourceID = assetInfo.m_sourceInfo.m_physicalSourceID;
    KIV_ENFORCE(sourceID.has_value(), OperationNotAllowed,
                L"Zuvo Physical Source information is required when SYNTHETIC_MCA_GENERATION_FOR_NAB2019 toggle is "
                L"enabled.");
    KIV_ENFORCE(assetInfo.m_materialName.has_value(), OperationNotAllowed,
                L"Require the MaterialPackage/MasterMob Name information is present with enabled "
                L"SYNTHETIC_MCA_GENERATION_FOR_NAB2019 toggle.");

    // The link ID is the tail of the UMID: with 32 bytes of UMID and 16 of UUID, bytes 16 to 31.
    // The same source therefore gives the same group ID on another run.
    const UUID materialNumber(sourceID->rawBuffer() + UMID32::size() - UUID::size());
    auto group = makeLabel<MCASoundfieldGroup>(IMFCommonAudioLabels::sgStandardStereo, materialNumber);
    group->m_rfc5646SpokenLanguage = L"en";
    group->m_mcaAudioContentKind = L"Main Program";
    group->m_mcaAudioElementKind = L"Main Program";
    group->m_mcaTitle = assetInfo.m_materialName;
    group->m_mcaTitleVersion = localDate();
    return group;
}

std::shared_ptr<MCAAudioChannel> makeChannel(const MCASoundfieldGroup& group, std::uint32_t physicalTrackNumber,
                                             std::uint32_t channelID)
{
    // The number has to fit the single byte that it replaces below; 256 would become 0 and could
    // clash with another channel.
    if (physicalTrackNumber > UINT8_MAX)
        KIV_THROW(InvalidValue, L"Type size exceeded when converting from unsigned value.");
    UUID linkID = group.m_mcaLinkID;
    linkID[UUID::size() - 1] = static_cast<std::uint8_t>(physicalTrackNumber);

    using namespace IMFCommonAudioLabels;
    auto channel = makeLabel<MCAAudioChannel>(physicalTrackNumber % 2 == 1 ? leftTotal : rightTotal, linkID);
    channel->m_soundfieldGroupLinkID = group.m_mcaLinkID;
    channel->m_mcaChannelID = channelID;
    return channel;
}

} // namespace

AssetInfo_ptr withSyntheticMultiChannelAudio(const AssetInfo& assetInfo)
{
    AssetInfo_ptr copy = assetInfo.clone();
    auto* sound = copy->m_tracks.empty() ? nullptr : dynamic_cast<SoundTrackInfo*>(copy->m_tracks.front().get());
    // Tested before `makeGroup`, so that an asset without a leading sound track is not refused for
    // a missing name or source.
    if (!sound)
        return copy;

    TrackMCAData labels;
    const MCASoundfieldGroup& group = *labels.soundfieldGroups.emplace_back(makeGroup(*copy));
    // The loop below indexes the source track IDs by channel, so there must be exactly one per
    // channel: a stereo track needs two.
    KIV_ENFORCE(sound->m_physicalSourceTrackIDs.size() == sound->m_channelsCount, OperationNotAllowed,
                L"Sound essence track shall reference '"
                    << sound->m_channelsCount
                    << L"' PhysicalSourceMob tracks with enabled SYNTHETIC_MCA_GENERATION_FOR_NAB2019 toggle.");

    sound->m_channelData.resize(sound->m_channelsCount);
    for (std::uint32_t k = 0; k < sound->m_channelsCount; ++k) {
        for (const auto& physical : copy->m_sourceInfo.m_physicalSourceTracks) {
            if (physical->m_trackID != sound->m_physicalSourceTrackIDs[k])
                continue;
            // Channel IDs count from 1 in the order of the sound track's channels, while left or
            // right follows the physical number. Physical tracks 3 and 4 give channel 1 as left
            // total and channel 2 as right total.
            labels.audioChannels.push_back(makeChannel(group, physical->m_physicalTrackNumber, k + 1));
            sound->m_channelData[k].channelUUID = labels.audioChannels.back()->m_mcaLinkID;
        }
    }

    copy->m_multiChannelAudioInfo = std::make_shared<MultiChannelAudioInfo>();
    copy->m_multiChannelAudioInfo->add(*sound, labels);
    return copy;
}

} // namespace Vantrel::Processors::Op1a
