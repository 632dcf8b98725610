#include "ChainProcessing/Builder/TargetAssetInfo.h"

#include "ChainProcessing/ChainHelper.h"
#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/TrackCast.h"
#include "PresetsAndOverrides/Parameters.h"

#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/JobDefinition.h>
#include <Vantrel/MediaParameters.h>

#include <map>
#include <optional>

namespace Vantrel::ChainProcessing {

namespace {

using MXF::SDK::Utils::TimeCode;
using PresetsAndOverrides::TargetPresets;

std::int64_t roundedRate(const Rational32& rate)
{
    const std::int64_t numerator = rate.numerator();
    const std::int64_t denominator = rate.denominator();
    KIV_ENFORCE(denominator != 0, InvalidValue, L"The edit rate '" << rate << L"' has no timecode base.");
    return (2 * numerator + (numerator > 0 ? denominator : -denominator)) / (2 * denominator);
}

/// A timecode that drops frames and treats midnight as `model` does.
TimeCode timecodeLike(const TimeCode& model, std::int64_t base, std::int64_t frames)
{
    KIV_ENFORCE(base <= UINT8_MAX, InvalidValue, L"A timecode cannot count " << base << L" frames a second.");
    TimeCode timecode(static_cast<std::uint8_t>(base), frames, model.dropFrame());
    timecode.maintainDayOverflowInFrameCounter(model.maintainDayOverflowInFrameCounter());
    return timecode;
}

void enforceTargetBase(const TimeCode& preset, const Rational32& editRate)
{
    if (preset.frameRate() != roundedRate(editRate)) {
        KIV_THROW(OperationNotAllowed, L"RoundedTimecodeBase in target preset '"
                                           << +preset.frameRate()
                                           << L"' being not equal to the rounded target edit rate '" << editRate
                                           << L"' is not allowed.");
    }
}

/// A start timecode counts at the rate of the physical source, if that is a real one.
TimeCode presetOnPhysicalSource(const TimeCode& preset, const PhysicalSourceTimecodeTrackInfo& physical,
                                const Rational32& editRate)
{
    KIV_ENFORCE(preset.dropFrame() == physical.m_timecode.dropFrame(), InvalidValue,
                L"DropFrame flag in target preset's StartOfFile is not allowed to be different from the source media "
                L"Physical Source Timecode one.");
    if (preset.frameRate() == roundedRate(physical.m_editRate))
        return preset;

    enforceTargetBase(preset, editRate);
    return timecodeLike(physical.m_timecode, physical.m_timecode.frameRate(),
                        Core::convertUnitsRate(preset.toFrameCounter(), editRate, physical.m_editRate));
}

TimeCode rebased(const TimeCode& start, const Rational32& editRate)
{
    KIV_ENFORCE(start.isDefined(), InvalidValue, L"Source start timecode shall be defined.");
    const auto base = static_cast<int>(roundedRate(editRate));
    return timecodeLike(start, base, Core::convertUnitsRate(start.toFrameCounter(), start.frameRate(), base));
}

TimeCode computeTargetStartTimecode(const AssetInfo& source, const std::optional<TimeCode>& preset,
                                    const Rational32& editRate)
{
    const auto& physical = source.m_sourceInfo.m_physicalSourceTimecodeTrack;
    if (!preset)
        return physical ? source.m_startTimecode : rebased(source.m_startTimecode, editRate);
    if (physical && !AssetInfoHandler::physicalSourceMutable(source))
        return presetOnPhysicalSource(*preset, *physical, editRate);

    enforceTargetBase(*preset, editRate);
    return *preset;
}

/// A physical source that is only made up from the media moves with a preset start and keeps its distance from it,
/// unless the host has placed it.
void movePhysicalSourceWithStart(AssetInfo& target, const AssetInfo& source, const MediaParameters& parameters)
{
    const auto& physical = target.m_sourceInfo.m_physicalSourceTimecodeTrack;
    if (!physical || !AssetInfoHandler::physicalSourceMutable(source) ||
        parameters.physicalSourceMobTimecodeTrackStartPosition())
        return;
    physical->m_timecode =
        target.m_startTimecode + (physical->m_timecode.toFrameCounter() - source.m_startTimecode.toFrameCounter());
}

std::optional<std::wstring> chooseMaterialName(const SourceInfo& physicalSource, const AssetInfo& source,
                                               const TargetPresets* presets)
{
    if (presets && presets->m_containerParameters.m_materialName)
        return presets->m_containerParameters.m_materialName;

    const auto& tapeName = physicalSource.m_physicalSourceName;
    if (physicalSource.m_physicalSourceDescriptor == SourceInfo::TapeDescriptor && tapeName && !tapeName->empty())
        return tapeName;
    return AssetInfoHandler::computeMaterialName(source);
}

} // namespace

std::vector<ChainTrackOutput> collectTargetInputs(const ChainTrackOutputs& outputs)
{
    std::vector<ChainTrackOutput> inputs;
    std::map<SoundTrackOrder, ChainTrackOutput> sound;
    std::vector<ChainTrackOutput> others;
    for (const ChainTrackOutput& output : outputs) {
        if (const auto track = qv_track_cast<SoundTrackInfo>(output.m_trackInfo)) {
            const SoundTrackOrder order = ChainHelper::trackOrder(*track);
            KIV_ENFORCE(!sound.contains(order), Assertion,
                        L"Invalid SoundTrackInfo received on the target: one of the channels (TrackIndex: "
                            << order.trackOrder << L", ChannelIndex: " << order.channelOrder
                            << L") belongs to a different sound track.");
            sound.emplace(order, output);
        } else {
            (qv_track_cast<PictureTrackInfo>(output.m_trackInfo) ? inputs : others).push_back(output);
        }
    }

    for (const auto& [order, output] : sound)
        inputs.push_back(output);
    inputs.insert(inputs.end(), others.begin(), others.end());
    return inputs;
}

AssetInfo_ptr createTargetAssetInfo(const std::vector<EssenceTrackInfo_const_ptr>& tracks, const AssetInfo& source,
                                    const JobDefinition& job, const TargetPresets* presets)
{
    KIV_ENFORCE(!tracks.empty(), InvalidValue, L"Setting up target asset info failed as no target tracks were set up.");

    auto target = std::make_shared<AssetInfo>();
    target->m_duration = source.m_duration;
    target->m_sourceInfo = source.m_sourceInfo;
    target->m_taggedValues = source.m_taggedValues;
    target->m_multiChannelAudioInfo = source.m_multiChannelAudioInfo;
    AssetInfoHandler::fillMediaParameters(*target, job.mediaParameters());
    target->m_materialName = chooseMaterialName(target->m_sourceInfo, source, presets);
    if (const auto* file = dynamic_cast<const FileBasedAsset*>(job.targetAsset()))
        target->m_containerKind = file->assetKind();
    for (const EssenceTrackInfo_const_ptr& track : tracks)
        target->m_tracks.push_back(track->clone());

    const Rational32 editRate = AssetInfoHandler::computeEditRate(*target);
    KIV_ENFORCE(editRate > 0, InvalidFormat, L"Target asset info computed edit rate is 0.");
    const auto presetStart = presets ? presets->m_containerParameters.m_startOfMedia : std::nullopt;
    target->m_startTimecode = computeTargetStartTimecode(source, presetStart, editRate);
    if (presetStart)
        movePhysicalSourceWithStart(*target, source, job.mediaParameters());

    AssetInfoHandler::validatePhysicalSource(*target);
    return target;
}

} // namespace Vantrel::ChainProcessing
