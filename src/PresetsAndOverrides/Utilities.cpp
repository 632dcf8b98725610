/*
 * Writes the values of presets and overrides into track and asset models. A modifier reaches a
 * track only if its scope admits the track's index and both are of the same kind; a function for
 * that kind then passes the values to a TrackEditor, which logs the old and new text before it
 * assigns. For source overrides the container values come first, then the tracks in list order,
 * and last the asset's fix and the AES3 step for sound tracks. Reference levels that belong
 * together must be given together, or an exception ends the run.
 */
#include "PresetsAndOverrides/Utilities.h"

#include "Handlers/AssetInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelperExtension.h"
#include "Model/CompoundTrackInfo.h"
#include "Model/DataTrackInfo.h"
#include "Model/TrackCast.h"

#include <algorithm>
#include <limits>

namespace Vantrel::PresetsAndOverrides::Utilities {

namespace {

template <typename T>
std::wstring textOf(const T& value)
{
    // Integers go through `to_wstring`, so a `uint8_t` of 8 is logged as the digit 8 and not as a
    // control character.
    if constexpr (std::is_integral_v<T>)
        return std::to_wstring(value);
    else
        return Kiv::Utilities::StringHelper::toString(value);
}

// Chosen over the plain overload for optional fields, so that a field without a value can still be
// logged as the old state.
template <typename T>
std::wstring textOf(const std::optional<T>& value)
{
    return value ? textOf(*value) : L"<nullptr>";
}

/// Sets the fields of one track, and logs each change if asked to.
class TrackEditor {
public:
    // The index serves the log text only; the caller picks the track that is edited.
    TrackEditor(std::size_t trackIndex, bool log) : m_trackIndex(trackIndex), m_log(log) {}

    template <typename Field, typename Value>
    void set(const wchar_t* name, Field& field, const Value& value) const
    {
        // Must come before the assignment, because the message reads the old value from the field
        // itself.
        if (m_log) {
            VANTREL_LOG_INFO(name << L" was changed from " << textOf(field) << L" to " << textOf(value)
                                  << L" in track with index " << m_trackIndex);
        }
        field = value;
    }

    // Assigns and logs even when the field already holds the value. Use `setIfDifferent` where
    // other data depends on a real change.
    template <typename Field, typename Value>
    void setIfGiven(const wchar_t* name, Field& field, const std::optional<Value>& value) const
    {
        if (value)
            set(name, field, *value);
    }

    /// Whether the field has changed.
    template <typename Value>
    bool setIfDifferent(const wchar_t* name, Value& field, const std::optional<Value>& value) const
    {
        // An absent value counts as no difference, so callers can use the result directly to
        // decide whether dependent data must be renewed.
        const bool differs = value && *value != field;
        if (differs)
            set(name, field, *value);
        return differs;
    }

    void note(const wchar_t* text) const
    {
        if (m_log)
            VANTREL_LOG_INFO(text);
    }

private:
    std::size_t m_trackIndex;
    bool m_log;
};

// Creates the record on first use. Call it only when there is something to write, since the mere
// presence of a CDCI or RGBA record later steers which overrides a picture track takes.
template <typename Record>
Record& presentOrNew(std::optional<Record>& record)
{
    return record ? *record : record.emplace();
}

// A track without compressed data declares no model, so the answer is then false for both YUV and
// RGB.
bool declaresColorModel(const PictureTrackInfo& track, ColorModel colorModel)
{
    return track.m_compressedData && track.m_compressedData->m_colorModel == colorModel;
}

void applyAspectRatioModifier(PictureTrackInfo& track, const Rational32& ratio, const TrackEditor& editor)
{
    // Has to be worked out before the ratio is set; afterwards the two ratios would be equal and
    // the boxes would stay. With 4/3 replaced by 16/9 and a valid box present, all three boxes go;
    // with 16/9 given again, they are kept.
    const bool outdatesBoxes = ratio != track.m_displayAspectRatio && track.m_validBox;
    editor.set(L"AspectRatio", track.m_displayAspectRatio, ratio);
    if (outdatesBoxes) {
        editor.note(L"New AspectRatio is also applied to the existing boxes, which will be replaced.");
        track.m_validBox.reset();
        track.m_essenceBox.reset();
        track.m_sourceBox.reset();
    }
}

// Alpha levels are refused before anything is written. Colour siting stands alone, while black
// level, white level and colour range form a set.
void applyCDCIOverrides(PictureTrackInfo& track, const PictureTrackInfoModifier& modifier, const TrackEditor& editor)
{
    if (modifier.m_alphaMinRef || modifier.m_alphaMaxRef)
        KIV_THROW(InvalidValue, L"Unable to apply alpha ref levels to CDCI represented essence.");

    if (modifier.m_colorSiting)
        editor.set(L"ColorSiting", presentOrNew(track.m_cdciData).m_colorSiting, *modifier.m_colorSiting);

    // All three or none: a minimum of 64 and a maximum of 940 without a colour range ends in the
    // exception below. The record is created inside the branch, so a modifier without these values
    // does not leave an empty one behind.
    if (modifier.m_minRefLevel && modifier.m_maxRefLevel && modifier.m_colorRange) {
        CDCIData& cdci = presentOrNew(track.m_cdciData);
        editor.set(L"BlackRefLevel", cdci.m_blackRefLevel, *modifier.m_minRefLevel);
        editor.set(L"WhiteRefLevel", cdci.m_whiteRefLevel, *modifier.m_maxRefLevel);
        editor.set(L"ColorRange", cdci.m_colorRange, *modifier.m_colorRange);
    } else if (modifier.m_minRefLevel || modifier.m_maxRefLevel || modifier.m_colorRange) {
        KIV_THROW(NotEnoughData, L"Not all CDCI source override properties were defined, we need all 3 or none "
                                 L"(BlackRefLevel (MinRefLevel), WhiteRefLevel (MaxRefLevel) and ColorSpace).");
    }
}

// The component levels and the alpha levels are two independent pairs: either may be given without
// the other, but half a pair throws.
void applyRGBAOverrides(PictureTrackInfo& track, const PictureTrackInfoModifier& modifier, const TrackEditor& editor)
{
    if (modifier.m_colorRange)
        KIV_THROW(InvalidValue, L"Unable to apply colorRange override to RGBA represented essence.");

    if (modifier.m_minRefLevel && modifier.m_maxRefLevel) {
        RGBAData& rgba = presentOrNew(track.m_rgbaData);
        editor.set(L"ComponentMinRef", rgba.m_componentMinRef, *modifier.m_minRefLevel);
        editor.set(L"ComponentMaxRef", rgba.m_componentMaxRef, *modifier.m_maxRefLevel);
    } else if (modifier.m_minRefLevel || modifier.m_maxRefLevel) {
        KIV_THROW(
            NotEnoughData,
            L"Both RGBA source min or max component ref override properties shall be overrided at the same time.");
    }

    // Checked after the component pair, so a lone alpha level throws when the component levels
    // have already been written.
    if (modifier.m_alphaMinRef && modifier.m_alphaMaxRef) {
        RGBAData& rgba = presentOrNew(track.m_rgbaData);
        editor.set(L"AlphaMinRef", rgba.m_alphaMinRef, *modifier.m_alphaMinRef);
        editor.set(L"AlphaMaxRef", rgba.m_alphaMaxRef, *modifier.m_alphaMaxRef);
    } else if (modifier.m_alphaMinRef || modifier.m_alphaMaxRef) {
        KIV_THROW(NotEnoughData, L"Both RGBA source alpha min or max component ref override properties shall be "
                                 L"overrided at the same time.");
    }
}

// Takes the base types, so the picture and sound functions can share it and `applyModifier` can
// use it directly for data tracks, which have no other value to change.
void applyBoundedEditUnitSize(EssenceTrackInfo& track, const TrackInfoModifier& modifier, const TrackEditor& editor)
{
    editor.setIfDifferent(L"BoundedEditUnitSize", track.m_boundedEditUnitSize, modifier.m_boundedEditUnitSize);
}

void applyPictureTrackModifier(PictureTrackInfo& track, const PictureTrackInfoModifier& modifier,
                               const TrackEditor& editor)
{
    applyBoundedEditUnitSize(track, modifier, editor);
    // Only a real change of coding clears `m_vcid`; an override that names the present coding
    // keeps it.
    if (editor.setIfDifferent(L"PictureEssenceCoding", track.m_pictureEssenceEncoding,
                              modifier.m_pictureEssenceEncoding))
        track.m_vcid = 0;
    editor.setIfGiven(L"ActiveFormatDescriptor", track.m_activeFormatDescriptor, modifier.m_activeFormatDescriptor);
    editor.setIfGiven(L"TransferCharacteristic", track.m_transferCharacteristic, modifier.m_transferCharacteristic);
    editor.setIfGiven(L"CodingEquations", track.m_codingEquations, modifier.m_codingEquations);
    editor.setIfGiven(L"ColorPrimaries", track.m_colorPrimaries, modifier.m_colorPrimaries);
    if (modifier.m_imageAspectRatio)
        applyAspectRatioModifier(track, *modifier.m_imageAspectRatio, editor);
    // Either an existing record or the colour model of the compressed data selects the rules. If
    // neither points to CDCI or RGBA, the level overrides are passed over without an exception.
    if (track.m_cdciData || declaresColorModel(track, COLORMODEL_YUV))
        applyCDCIOverrides(track, modifier, editor);
    if (track.m_rgbaData || declaresColorModel(track, COLORMODEL_RGB))
        applyRGBAOverrides(track, modifier, editor);
}

// Call it after the new bit depth is in the track, because the wave data is computed from the
// track's own fields.
void updateWaveData(SoundTrackInfo& track, const TrackEditor& editor)
{
    if (!track.m_waveData)
        return;
    const WaveData wave = SoundTrackInfoHandler::constructWaveData(track.m_audioSamplingRate, track.m_channelsCount,
                                                                   track.m_quantizationBits);
    // Only the two values that depend on the sample size are taken over; the rest of the record
    // stays. For two channels at 48000 Hz, going from 16 to 24 bits raises the block from 4 to 6
    // bytes and the rate from 192000 to 288000 bytes a second.
    editor.set(L"WaveData::BlockAlign", track.m_waveData->m_blockAlign, wave.m_blockAlign);
    editor.set(L"WaveData::AverageBytesPerSecond", track.m_waveData->m_avgBytesPerSecond, wave.m_avgBytesPerSecond);
}

void applySoundTrackModifier(SoundTrackInfo& track, const SoundTrackInfoModifier& modifier, const TrackEditor& editor)
{
    applyBoundedEditUnitSize(track, modifier, editor);
    editor.setIfGiven(L"SoundEssenceEncoding", track.m_soundEssenceEncoding, modifier.m_soundEssenceEncoding);
    editor.setIfGiven(L"SoundEssenceWrapping", track.m_soundEssenceWrapping, modifier.m_soundEssenceWrapping);
    // The block size and byte rate follow from the bit depth, so they are renewed only when it
    // really changes.
    if (editor.setIfDifferent(L"QuantizationBits", track.m_quantizationBits, modifier.m_quantizationBits))
        updateWaveData(track, editor);
    editor.setIfGiven(L"AudioRefLevel", track.m_audioRefLevel, modifier.m_audioRefLevel);
}

/// False unless both the track and the modifier are of the given kinds.
template <typename Track, typename Modifier, typename Apply>
bool applyAs(Apply apply, EssenceTrackInfo* track, const TrackInfoModifier& modifier, const TrackEditor& editor)
{
    // The cast of a null pointer gives null, so a compound track that lacks its picture or sound
    // part simply does not match.
    auto* typedTrack = dynamic_cast<Track*>(track);
    const auto* typedModifier = dynamic_cast<const Modifier*>(&modifier);
    if (!typedTrack || !typedModifier)
        return false;
    apply(*typedTrack, *typedModifier, editor);
    return true;
}

bool isInScope(std::size_t trackIndex, const std::optional<ModificationScope>& scope)
{
    // The scope is searched only when there is one. A scope of 0 and 2 admits index 2 and refuses
    // index 1; an index listed twice has no further effect.
    return !scope || std::ranges::find(*scope, trackIndex) != scope->end();
}

// Start and duration are independent, and each is checked before it is stored. The material name
// is not read here.
void applyContainerParameters(AssetInfo& assetInfo, const ContainerParameters& parameters)
{
    if (const auto& start = parameters.m_startOfMedia) {
        // The new start must count in the same frame rate as the present one; a start at 30 frames
        // for an asset at 25 is refused.
        if (start->frameRate() != assetInfo.m_startTimecode.frameRate()) {
            KIV_THROW(OperationNotAllowed, L"RoundedTimecodeBase in source overrides that is not equal to source "
                                           L"frame rate is not allowed.");
        }
        assetInfo.m_startTimecode = *start;
    }
    if (const auto& duration = parameters.m_duration) {
        const Rational32 editRate = AssetInfoHandler::computeEditRate(assetInfo);
        // Keeps the division below from a zero divisor, and the cast to unsigned from turning a
        // negative denominator into a huge one.
        if (editRate.numerator() <= 0 || editRate.denominator() <= 0)
            KIV_THROW(InvalidFormat, L"AssetInfo has zero Edit Rate.");
        // Beyond this the numerator of the seconds would wrap, and might turn negative: an endless source.
        const auto rateDenominator = static_cast<std::uint64_t>(editRate.denominator());
        // At 30000/1001 the seconds are the duration times 1001 over 30000, so the limit is the
        // largest Int64 divided by 1001. Dividing the limit avoids a product that could itself
        // overflow.
        if (*duration > std::uint64_t{std::numeric_limits<Core::Int64>::max()} / rateDenominator) {
            KIV_THROW(InvalidValue, L"A Duration of " << *duration << L" edit units at " << editRate
                                                      << L" edit units a second cannot be represented.");
        }
        // The check above also makes this cast lossless. At 25/1, a duration of 250 edit units
        // becomes 10 seconds.
        assetInfo.m_duration = Core::convertUnitsToSeconds(static_cast<Core::Int64>(*duration), editRate);
    }
}

} // namespace

bool applyModifier(const EssenceTrackInfo_ptr& track, std::size_t trackIndex, const TrackInfoModifier& modifier,
                   bool log)
{
    if (!isInScope(trackIndex, modifier.m_modificationScope))
        return false;
    const TrackEditor editor(trackIndex, log);
    // DV's pictures and sound share its track; each takes the overrides of its own kind.
    if (const auto* compound = dynamic_cast<const CompoundTrackInfo*>(track.get())) {
        // The compound itself is never edited, only its parts, and a data modifier matches
        // neither. A modifier has one kind, so at most one of the two calls applies.
        return applyAs<PictureTrackInfo, PictureTrackInfoModifier>(applyPictureTrackModifier,
                                                                   compound->m_pictureInfo.get(), modifier, editor) ||
               applyAs<SoundTrackInfo, SoundTrackInfoModifier>(applySoundTrackModifier, compound->m_soundInfo.get(),
                                                               modifier, editor);
    }
    return applyAs<PictureTrackInfo, PictureTrackInfoModifier>(applyPictureTrackModifier, track.get(), modifier,
                                                               editor) ||
           applyAs<SoundTrackInfo, SoundTrackInfoModifier>(applySoundTrackModifier, track.get(), modifier, editor) ||
           applyAs<DataTrackInfo, DataTrackInfoModifier>(applyBoundedEditUnitSize, track.get(), modifier, editor);
}

bool applyTrackParameters(const EssenceTrackInfo_ptr& track, std::size_t trackIndex, const TrackParameters& parameters,
                          bool log)
{
    bool applied = false;
    // `|=` does not short-circuit, so later modifiers still run after a match. If two set the bit
    // depth to 16 and then 24, the track ends with 24.
    for (const TrackInfoModifier_ptr& modifier : parameters.m_trackInfoModifiers)
        applied |= applyModifier(track, trackIndex, *modifier, log);
    return applied;
}

// The container goes first, so a refused start or duration throws before any track is touched.
void updateAssetInfoWithSourceOverrides(AssetInfo& assetInfo, const SourceOverrides& overrides, bool log)
{
    applyContainerParameters(assetInfo, overrides.m_containerParameters);
    // The index is the position among tracks of all kinds, as scopes expect. The result is
    // dropped: a modifier that matches no track is no error.
    for (std::size_t index = 0; index < assetInfo.m_tracks.size(); ++index)
        applyTrackParameters(assetInfo.m_tracks[index], index, overrides.m_trackParameters, log);

    // Runs once all overrides are in, so that it works on the final values; the AES3 step then
    // sees the fixed tracks.
    AssetInfoHandler::fix(assetInfo, /*checkOnly=*/false);
    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks) {
        if (auto* sound = qv_track_cast<SoundTrackInfo>(track.get()))
            SoundTrackInfoHandler::sanitizeAES3Data(*sound);
    }
}

// If the presets hold several such structures, the first one counts. The result shares ownership,
// so it may outlive the presets.
std::shared_ptr<const TargetAudioChannelStructure> findAudioPresets(const TargetPresets& presets)
{
    return findConstraint<TargetAudioChannelStructure>(presets.m_containerConstraints);
}

// Looks at each constraint until one matches, not just at the first template, so several templates
// may stand side by side. Null entries are skipped by the cast.
bool hasContainerConstraintTemplate(const ContainerConstraints& constraints, ContainerTemplate containerTemplate)
{
    return std::ranges::any_of(constraints, [&](const ContainerConstraint_ptr& constraint) {
        const auto* named = dynamic_cast<const ContainerConstraintTemplate*>(constraint.get());
        return named && named->m_template == containerTemplate;
    });
}

} // namespace Vantrel::PresetsAndOverrides::Utilities
