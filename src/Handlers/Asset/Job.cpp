#include "Handlers/AssetInfoHandler.h"

#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"

#include <algorithm>
#include <map>

namespace Vantrel {

namespace {

using Core::TimeRange;
using MXF::SDK::Utils::TimeCode;

constexpr bool clampStart = true;

template <class Format>
Format& formatInput(const IJobInput& input, const wchar_t* formatName)
{
    auto* format = dynamic_cast<Format*>(input.formatInput());
    if (!format)
        KIV_THROW(InvalidType, L"Invalid reading objects container for the " << formatName << L" source asset.");
    return *format;
}

IOpAtomInput& opAtomInput(const IJobInput& input)
{
    return formatInput<IOpAtomInput>(input, L"Zuvo OpAtom");
}

IOp1aInput& op1aInput(const IJobInput& input)
{
    return formatInput<IOp1aInput>(input, L"MXF");
}

IOzmInput& ozmInput(const IJobInput& input)
{
    return formatInput<IOzmInput>(input, L"Ozm-linked");
}

void findPreCharge(AssetInfo& assetInfo, IOzmInput& clip, const Rational64& inPoint)
{
    const auto containerGUID = AssetInfoHandler::computeMediaContainerGUID(assetInfo);
    if (!containerGUID)
        KIV_THROW(InvalidFormat, L"Unable to extract MediaContainer GUID from given Ozm-linked asset.");

    std::map<MXF::SDK::Types::UMID32, std::uint32_t> tracksSeen;
    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks) {
        const std::uint32_t indexInPackage = tracksSeen[track->m_packageUID]++;
        track->m_framePreCharge =
            clip.trackFramePreCharge(inPoint, assetInfo.m_duration, track, *containerGUID, indexInPackage);
    }
}

void findPreCharge(AssetInfo& assetInfo, IOpAtomInput& clip, const Rational64& inPoint)
{
    const auto& timecodeTrack = assetInfo.m_sourceInfo.m_physicalSourceTimecodeTrack;
    if (!timecodeTrack)
        KIV_THROW(InvalidFormat, L"Zuvo OpAtom source asset doesn't have Physical Source Timecode.");

    const Rational64 timecodeStart =
        Core::convertUnitsToSeconds(assetInfo.m_startTimecode.toFrameCounter(), timecodeTrack->m_editRate);
    try {
        for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks)
            track->m_framePreCharge = clip.trackFramePreCharge(track, timecodeStart, assetInfo.m_duration, inPoint);
    } catch (...) {
        Kiv::Exceptions::normalizeAndRethrowCurrentException();
    }
}

void findPreCharge(AssetInfo& assetInfo, IOp1aInput& file, const Rational64& inPoint)
{
    if (!file.fillFramePreCharge(inPoint, assetInfo)) {
        const std::wstring detail = file.entryFailure();
        KIV_THROW(InvalidFormat, L"Could not seek essence reader to the specified in point position: "
                                     << inPoint << L"s." << (detail.empty() ? L"" : L" ") << detail);
    }
}

void setPreCharge(AssetInfo& assetInfo, const std::optional<Rational64>& preCharge)
{
    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks)
        track->m_framePreCharge = preCharge;
}

/// Some kinds have no name; they are told by their number.
std::wstring kindName(AssetKind kind)
{
    for (const auto& entry : Kiv::Basic::EnumToStringMap<AssetKind>::s_instance) {
        if (entry.value == kind)
            return entry.name;
    }
    return KIV_TEXT(kind);
}

void findPreCharge(AssetInfo& assetInfo, const IJobInput& input, const Rational64& inPoint)
{
    const std::optional<AssetKind> kind = input.inputAssetKind();
    if (!kind)
        return;

    switch (*kind) {
    case AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET: return findPreCharge(assetInfo, opAtomInput(input), inPoint);
    case AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET: return findPreCharge(assetInfo, op1aInput(input), inPoint);
    case AssetKind::OZM_LINKED_MASTER_CLIP_MEDIA_ASSET: return findPreCharge(assetInfo, ozmInput(input), inPoint);
    case AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET:
    case AssetKind::WAVE_MEDIA_ASSET:
    case AssetKind::IMF_MEDIA_ASSET: return setPreCharge(assetInfo, 0);
    // Only reading the cut finds it: the source processor takes it from the first access unit that the handler gives.
    case AssetKind::OZMFI_LINKED_MASTER_CLIP_MEDIA_ASSET: return setPreCharge(assetInfo, std::nullopt);
    default:
        KIV_THROW(NotImplemented, L"Frame Pre-Charge computation is not implemented for '"
                                      << kindName(*kind) << L"' source file-based asset kind.");
    }
}

/// The part of a source of that duration which the cut selects, in whole edit units.
TimeRange rangeOfCut(TimeRange cutRange, const Rational64& duration, const Rational32& editRate)
{
    KIV_ENFORCE(editRate > 0, InvalidFormat, L"Asset Info having zero Edit Rate is not supported.");
    TimeRange displayRange(0, duration);
    if (cutRange.start() >= displayRange.length() && !displayRange.isUnbounded())
        KIV_THROW(IndexOutOfBounds, L"The cut starts at " << cutRange.start() << L" s, where the input, of "
                                                          << displayRange.length()
                                                          << L" s, has ended: give it an in point before the end.");
    return displayRange.intersect(cutRange.align(editRate));
}

void trimFillers(AssetInfo& assetInfo, const TimeRange& displayRange)
{
    const Rational64 none = 0;
    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks) {
        track->m_preFillerLength = std::max(track->m_preFillerLength - displayRange.start(), none);
        if (assetInfo.m_duration < 0) {
            track->m_postFillerLength = none;
        } else {
            const Rational64 fillerStart = assetInfo.m_duration - track->m_postFillerLength;
            track->m_postFillerLength = std::max(displayRange.end() - fillerStart, none);
        }
    }
}

void advanceStartTimecode(AssetInfo& assetInfo, const Rational64& seconds)
{
    const auto& timecodeTrack = assetInfo.m_sourceInfo.m_physicalSourceTimecodeTrack;
    if (!timecodeTrack)
        KIV_THROW(InvalidFormat, L"Source asset doesn't have Physical Source Timecode.");
    assetInfo.m_startTimecode += Core::convertSecondsToUnits(seconds, timecodeTrack->m_editRate);
}

/// A physical source that is yet to be made moves with the start timecode; one that exists stays what it is.
void followStartTimecode(AssetInfo& assetInfo, const TimeCode& oldStart)
{
    const auto& timecodeTrack = assetInfo.m_sourceInfo.m_physicalSourceTimecodeTrack;
    if (!timecodeTrack)
        return;

    TimeCode& physical = timecodeTrack->m_timecode;
    if (AssetInfoHandler::physicalSourceMutable(assetInfo)) {
        physical = assetInfo.m_startTimecode + (physical.toFrameCounter() - oldStart.toFrameCounter());
        return;
    }
    KIV_ENFORCE(
        physical.dropFrame() == assetInfo.m_startTimecode.dropFrame(), OperationNotAllowed,
        L"DropFrame flag in source overrides's StartOfFile is not allowed to be different from the source media Physical Source Timecode one.");
}

} // namespace

TimeRange AssetInfoHandler::adjustTemporalProperties(AssetInfo& assetInfo, const IJobInput& input,
                                                     bool skipFramePreCharge)
{
    TimeRange displayRange(0, assetInfo.m_duration);
    if (const InputMediaCut* cut = input.inputCut())
        displayRange = rangeOfCut({*cut, clampStart}, assetInfo.m_duration, computeEditRate(assetInfo));

    // Pre-charge and fillers are found from the timecode and the duration of the whole source.
    if (skipFramePreCharge)
        setPreCharge(assetInfo, std::nullopt);
    else
        findPreCharge(assetInfo, input, displayRange.start());
    trimFillers(assetInfo, displayRange);

    if (displayRange.start() != 0)
        advanceStartTimecode(assetInfo, displayRange.start());
    assetInfo.m_duration = displayRange.length();
    return displayRange;
}

void AssetInfoHandler::applySourceOverrides(AssetInfo& assetInfo, const ISourceOverrides& overrides,
                                            const InputMediaCut* cut)
{
    const TimeCode oldStart = assetInfo.m_startTimecode;
    const Rational64 oldDuration = assetInfo.m_duration;
    overrides.applyTo(assetInfo);

    const bool startChanged = assetInfo.m_startTimecode != oldStart;
    if (startChanged)
        followStartTimecode(assetInfo, oldStart);
    if (cut) {
        const Rational32 editRate = computeEditRate(assetInfo);
        const TimeRange cutRange(*cut, clampStart);
        if (startChanged)
            assetInfo.m_startTimecode += Core::convertSecondsToUnits(cutRange.start(), editRate);
        if (assetInfo.m_duration != oldDuration)
            assetInfo.m_duration = rangeOfCut(cutRange, assetInfo.m_duration, editRate).length();
    }

    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks) {
        if (auto* sound = dynamic_cast<SoundTrackInfo*>(track.get()))
            SoundTrackInfoHandler::sanitizeAES3Data(*sound);
    }
}

void AssetInfoHandler::extractRegXMLTrackDescriptors(AssetInfo& assetInfo, const IJobInput& input)
{
    const std::optional<AssetKind> kind = input.inputAssetKind();
    if (kind == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET) {
        IOpAtomInput& clip = opAtomInput(input);
        for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks)
            track->m_trackDescriptorRegXML = clip.trackDescriptorRegXML(*track);
    }

    // These two have no descriptors to give, but a session of another format is refused all the same.
    if (kind == AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET)
        op1aInput(input);
    if (kind == AssetKind::OZM_LINKED_MASTER_CLIP_MEDIA_ASSET)
        ozmInput(input);
}

} // namespace Vantrel
