/*
 * Keeps the reference levels and colour range of a picture consistent with its bit depth and
 * coding family, and carries them from a source to a target of another depth or colour model.
 * Nearly all of it rests on shifting 8-bit values to the wanted depth in 64 bits and saturating
 * the result to 32. `LevelRule` recognises sets written for another depth, rewrites them, and then
 * drops or clamps what still does not fit. `transformColorLevels` carries levels first and then
 * runs these rules on the target, so that family limits are applied last. A depth of 0 means
 * unknown and leaves levels untouched.
 */
#include "Handlers/PictureTrackInfoHandler.h"

#include "Handlers/TrackInfoHandlerFixer.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"

#include <algorithm>
#include <optional>

namespace Vantrel {

namespace {

using TrackInfoHandlerFixer::requireAbsent;
using TrackInfoHandlerFixer::requireValue;
using Level = std::optional<std::uint32_t>;

// The legal (video) levels at 8 bits.
constexpr std::uint32_t baseBits = 8;
constexpr std::uint32_t baseLevels = 256;
constexpr std::uint32_t baseBlack = 16;
constexpr std::uint32_t baseWhite = 235;
// Colour differences run from 16 to 240, both included. The distance of 224 is what scales with
// the depth, so users of this value subtract 1, rescale and add 1 again.
constexpr std::uint32_t baseRange = 225;

/// Levels are 32-bit properties, so deeper samples have none.
constexpr std::uint32_t deepestLevels = 32;

std::uint32_t saturated(std::uint64_t value)
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, UINT32_MAX));
}

/// A code value at another depth. Beyond 32 bits it is only certain to be too large.
std::uint64_t rescaled(std::uint32_t value, std::uint32_t fromBits, std::uint32_t toBits)
{
    // From 8 to 10 bits, 16 becomes 64 and 235 becomes 940. Limiting the shift to 32 keeps it
    // defined, and a 32-bit value shifted that far still fits in 64 bits.
    if (toBits >= fromBits)
        return std::uint64_t{value} << std::min(toBits - fromBits, deepestLevels);
    // Going down drops the low bits: 940 and 943 at 10 bits both become 235 at 8.
    return std::uint64_t{value} >> std::min(fromBits - toBits, deepestLevels);
}

// One value at depth 0 doubles with each bit: 10 bits give 1024. At 32 bits the count no longer
// fits in 32 bits, hence the wider result.
std::uint64_t levelCount(std::uint32_t bits)
{
    return rescaled(1, 0, bits);
}

std::uint32_t highestLevel(std::uint32_t bits)
{
    return saturated(levelCount(bits) - 1);
}

/// Black, white and the number of colour-difference levels.
struct LevelSet {
    std::uint32_t black;
    std::uint32_t white;
    std::uint32_t range;
};

// At 10 bits this gives 64, 940 and 224 * 4 + 1 = 897.
LevelSet legalLevels(std::uint32_t bits)
{
    return {saturated(rescaled(baseBlack, baseBits, bits)), saturated(rescaled(baseWhite, baseBits, bits)),
            saturated(rescaled(baseRange - 1, baseBits, bits) + 1)};
}

/// Every value that a sample can take.
LevelSet codeSpace(std::uint32_t bits)
{
    // At 10 bits this gives 0, 1023 and 1024. At 32 bits the count of levels saturates to one less
    // than its true value.
    return {0, highestLevel(bits), saturated(levelCount(bits))};
}

std::uint64_t fullRange(PictureEssenceEncodingFamily family, std::uint32_t bits)
{
    const std::uint64_t count = levelCount(bits);
    switch (family) {
    case PICTUREESSENCEENCODINGFAMILY_VC3:
    case PICTUREESSENCEENCODINGFAMILY_MPEG4_PART_10: return count - 1;
    // At 10 bits, (1024 * 511 + 256) / 512 + 1 gives 1023, and at 12 bits it gives 4089. At 8 bits
    // the formula reaches 257, so the minimum holds it at 256.
    case PICTUREESSENCEENCODINGFAMILY_PRORES: return std::min((count * 511 + 256) / 512 + 1, count);
    default: return count;
    }
}

// For DV each depth other than 8 takes the 10-bit set, so `LevelRule::apply` has to reject the
// remaining depths first.
LevelSet fullLevels(PictureEssenceEncodingFamily family, std::uint32_t bits)
{
    // DV keeps the lowest and the highest codes for timing references.
    if (family == PICTUREESSENCEENCODINGFAMILY_DV)
        return bits == 8 ? LevelSet{1, 254, 254} : LevelSet{4, 1019, 1016};

    const std::uint64_t range = fullRange(family, bits);
    // Reached at 32 bits by families whose full range is the whole count, 2 to the power of 32.
    if (range > UINT32_MAX) {
        VANTREL_LOG_WARN(L"Calculated adjustedFullColorRange value of "
                         << range << L" doesn't fit in 32-bit unsigned integer. Setting to maximum possible value.");
    }
    return {0, highestLevel(bits), saturated(range)};
}

// The two sets of levels that a rule can recognise and rebuild for another depth.
enum class Swing { Legal, Full };

/// What one value says about the set of levels that it belongs to.
struct Clue {
    Swing swing;
    /// The factor from 8 bits to the depth that the value was written for: 0 if none fits, empty if any does.
    std::optional<std::uint64_t> scale;
};

// Zero marks a value that is no multiple: 64 / 16 gives 4, while 65 gives 0.
std::uint64_t exactQuotient(std::uint64_t value, std::uint32_t divisor)
{
    return value % divisor == 0 ? value / divisor : 0;
}

Clue clueOfLow(std::uint64_t low)
{
    // Black at 0 is the same at each depth and so tells nothing about the scale.
    return low == 0 ? Clue{Swing::Full, std::nullopt} : Clue{Swing::Legal, exactQuotient(low, baseBlack)};
}

Clue clueOfHigh(std::uint64_t high)
{
    // 1023 is full swing with a scale of 4, since 1024 is 4 * 256; 940 is legal swing with 4,
    // since it is 4 * 235.
    if ((high + 1) % baseLevels == 0)
        return {Swing::Full, (high + 1) / baseLevels};
    return {Swing::Legal, exactQuotient(high, baseWhite)};
}

Clue clueOfRange(std::uint64_t range)
{
    // Both the count of levels and the highest code pass as a full range: 1024 and 1023 each give
    // 4 by integer division. A range of 0 also lands here and gets the scale 0, which fits
    // nothing; this also keeps the subtraction below from wrapping around.
    if (range % baseLevels == 0 || (range + 1) % baseLevels == 0)
        return {Swing::Full, (range + 1) / baseLevels};
    return {Swing::Legal, exactQuotient(range - 1, baseRange - 1)};
}

/// The rule for one pair of reference levels of a track, with their colour range if they have one.
class LevelRule {
public:
    // Refers to the optional inside the track, so the const methods of the rule still change the
    // track.
    struct Field {
        Level& value;
        const char* name;
    };

    LevelRule(Field low, Field high, Level& range, bool checkOnly)
        : m_low(low), m_high(high), m_range{range, "ColorRange"}, m_checkOnly(checkOnly)
    {
    }

    // The order matters. Levels are first brought to the depth, so that a 10-bit 64 and 940 on an
    // 8-bit track become 16 and 235 instead of being dropped for exceeding 255. Then a set that is
    // still inadmissible goes as a whole, and what remains is clamped to the family's limits.
    void apply(PictureEssenceEncodingFamily family, std::uint32_t bits) const
    {
        if (family == PICTUREESSENCEENCODINGFAMILY_DV && bits != 8 && bits != 10)
            KIV_THROW(InvalidFormat, L"Unexpected component depth of " << bits << L" bits for DV signal.");
        if (bits > deepestLevels)
            return;

        // MPEG-2 admits nothing outside the legal levels, so such values are dropped. Other
        // families may use the whole code space and are clamped afterwards.
        const bool legalOnly = family == PICTUREESSENCEENCODINGFAMILY_MPEG_2;
        const LevelSet admissible = legalOnly ? legalLevels(bits) : codeSpace(bits);
        // Below 8 bits the scales of the clues have no meaning, so values are only checked, not
        // recognised or clamped.
        if (bits < baseBits) {
            dropUnlessWithin(admissible);
            return;
        }

        const LevelSet full = fullLevels(family, bits);
        bringToDepth(bits, full);
        dropUnlessWithin(admissible);
        // An 8-bit DV track with black 0 and white 254 matches no known set but lies within the
        // code space; here its black is raised to 1.
        clampTo(legalOnly ? admissible : full);
    }

private:
    /// The swing on which all the values agree, for whatever depth they were written.
    std::optional<Swing> recogniseSwing() const
    {
        // The first value present sets the swing, and the first that implies a depth sets the
        // scale; later ones must agree. 0 and 1023 give full swing, since 0 leaves the scale open.
        // 16 and 940 give nothing, since their scales are 1 and 4. Without any value there is no
        // swing either.
        std::optional<Swing> swing;
        std::optional<std::uint64_t> scale;
        const auto agrees = [&](const Level& value, Clue (*clueOf)(std::uint64_t)) {
            if (!value)
                return true;
            const Clue clue = clueOf(*value);
            swing = swing.value_or(clue.swing);
            if (!scale)
                scale = clue.scale;
            // A scale of 0 fails even against itself, so two values that fit no depth do not count
            // as agreement.
            return swing == clue.swing && (!clue.scale || (clue.scale == scale && scale != 0u));
        };
        const bool consistent =
            agrees(m_low.value, clueOfLow) && agrees(m_high.value, clueOfHigh) && agrees(m_range.value, clueOfRange);
        return consistent ? swing : std::nullopt;
    }

    void bringToDepth(std::uint32_t bits, const LevelSet& full) const
    {
        if (const std::optional<Swing> swing = recogniseSwing()) {
            // The full set depends on the coding family, whereas the legal set depends on the
            // depth alone.
            const LevelSet levels = swing == Swing::Legal ? legalLevels(bits) : full;
            setIfPresent(m_low, levels.black);
            setIfPresent(m_high, levels.white);
            setIfPresent(m_range, levels.range);
        } else if (m_range.value > full.range && m_range.value <= levelCount(bits)) {
            // The range counts codes that this family does not use, though the depth could hold
            // them. An absent range compares lower than any number and does not get here.
            setIfPresent(m_range, full.range);
        }
    }

    void dropUnlessWithin(const LevelSet& bounds) const
    {
        // Absent values pass. One value out of bounds condemns all three, since the rest would no
        // longer describe a usable set.
        if (isWithin(m_low, bounds.black, bounds.white) && isWithin(m_high, bounds.black, bounds.white) &&
            isWithin(m_range, 0, bounds.range))
            return;

        VANTREL_LOG_WARN(
            L"Color levels and/or Color range values fall outside admissible values for essence kind. Dropping them.");
        // The list copies the fields, but the copies still refer to the track's own values.
        for (const Field& field : {m_low, m_high, m_range})
            requireAbsent(field.value, field.name, m_checkOnly);
    }

    void clampTo(const LevelSet& bounds) const
    {
        clamp(m_low, bounds.black, bounds.white);
        clamp(m_high, bounds.black, bounds.white);
        clamp(m_range, 0, bounds.range);
    }

    void clamp(const Field& field, std::uint32_t lowest, std::uint32_t highest) const
    {
        if (isWithin(field, lowest, highest))
            return;
        VANTREL_LOG_WARN(L"Adjusting " << field.name << L" as it falls outside admissible values for essence kind.");
        // Dereferencing is valid here, because an absent value counts as within bounds and has
        // returned above.
        setIfPresent(field, std::clamp(*field.value, lowest, highest));
    }

    static bool isWithin(const Field& field, std::uint32_t lowest, std::uint32_t highest)
    {
        return !field.value || (*field.value >= lowest && *field.value <= highest);
    }

    // Corrects levels but never adds one that the track did not state.
    void setIfPresent(const Field& field, std::uint32_t value) const
    {
        if (field.value)
            requireValue(*field.value, value, field.name, m_checkOnly);
    }

    Field m_low;
    Field m_high;
    Field m_range;
    bool m_checkOnly;
};

/// Carries levels to another depth. Where the source has no level, the target keeps its own.
struct DepthChange {
    std::uint32_t sourceBits;
    std::uint32_t targetBits;

    void carryLow(const Level& source, Level& target) const
    {
        if (source)
            target = PictureTrackInfoHandler::transformMinRefLevel(sourceBits, targetBits, *source);
    }

    void carryHigh(const Level& source, Level& target) const
    {
        if (source)
            target = PictureTrackInfoHandler::transformMaxRefLevel(sourceBits, targetBits, *source);
    }

    void carryRange(const Level& source, Level& target) const
    {
        if (source)
            target = PictureTrackInfoHandler::transformColorRange(sourceBits, targetBits, *source);
    }
};

// Gives access to the target's own record. If there is none, it is created from the fallback, so
// members that the caller does not overwrite keep the fallback's values.
template <class Record>
Record& ownOr(std::optional<Record>& record, const Record& fallback)
{
    return record ? *record : record.emplace(fallback);
}

// CDCI data takes precedence if the source has both records. A target without a record starts as a
// copy of the source's, and the levels in it are then replaced by rescaled ones.
void carryWithinModel(const PictureTrackInfo& source, PictureTrackInfo& target, const DepthChange& change)
{
    if (const auto& from = source.m_cdciData) {
        CDCIData& to = ownOr(target.m_cdciData, *from);
        change.carryHigh(from->m_whiteRefLevel, to.m_whiteRefLevel);
        change.carryLow(from->m_blackRefLevel, to.m_blackRefLevel);
        change.carryRange(from->m_colorRange, to.m_colorRange);
    } else if (const auto& from = source.m_rgbaData) {
        RGBAData& to = ownOr(target.m_rgbaData, *from);
        change.carryHigh(from->m_componentMaxRef, to.m_componentMaxRef);
        change.carryLow(from->m_componentMinRef, to.m_componentMinRef);
        change.carryHigh(from->m_alphaMaxRef, to.m_alphaMaxRef);
        change.carryLow(from->m_alphaMinRef, to.m_alphaMinRef);
    }
}

// The target loses its record of the source's model and takes black and white into the record of
// the other. Colour range has no counterpart in RGBA data and alpha levels have none in CDCI data,
// so neither is carried.
void carryAcrossModels(const PictureTrackInfo& source, PictureTrackInfo& target, const DepthChange& change)
{
    if (const auto& from = source.m_cdciData) {
        target.m_cdciData.reset();
        RGBAData& to = ownOr(target.m_rgbaData, {});
        change.carryHigh(from->m_whiteRefLevel, to.m_componentMaxRef);
        change.carryLow(from->m_blackRefLevel, to.m_componentMinRef);
    } else if (const auto& from = source.m_rgbaData) {
        target.m_rgbaData.reset();
        CDCIData& to = ownOr(target.m_cdciData, {});
        change.carryHigh(from->m_componentMaxRef, to.m_whiteRefLevel);
        change.carryLow(from->m_componentMinRef, to.m_blackRefLevel);
    }
}

void carryLevels(const PictureTrackInfo& source, PictureTrackInfo& target)
{
    const DepthChange change{PictureTrackInfoHandler::bitsPerComponent(source),
                             PictureTrackInfoHandler::bitsPerComponent(target)};
    const ColorModel sourceModel = PictureTrackInfoHandler::colorModel(source);
    const ColorModel targetModel = PictureTrackInfoHandler::colorModel(target);
    // With equal depth and model the source's levels would arrive unchanged, so the target keeps
    // what it has. An unknown depth on either side gives no factor to scale by.
    const bool sameSamples = change.sourceBits == change.targetBits && sourceModel == targetModel;
    if (sameSamples || change.sourceBits == 0 || change.targetBits == 0)
        return;

    // An unknown model is treated as unchanged, which keeps the kind of record that the source
    // uses.
    if (sourceModel == targetModel || sourceModel == COLORMODEL_UNKNOWN || targetModel == COLORMODEL_UNKNOWN)
        carryWithinModel(source, target, change);
    else
        carryAcrossModels(source, target, change);
}

/// A siting the source gives for its own subsampling holds only while that subsampling is kept; one it does not give
/// is left to the target's writer.
void carrySiting(const PictureTrackInfo& source, PictureTrackInfo& target)
{
    // Corrects only a siting that the target already states.
    if (!target.m_cdciData || !target.m_cdciData->m_colorSiting)
        return;
    if (const std::optional<std::uint8_t> resampled = PictureTrackInfoHandler::resampledSiting(source, target))
        target.m_cdciData->m_colorSiting = resampled;
}

bool hasBlackAndWhiteOf(const PictureTrackInfo& track, const LevelSet& levels)
{
    // An absent level equals no number, so both must be present to match.
    const auto match = [&](const Level& low, const Level& high) { return low == levels.black && high == levels.white; };
    if (const auto& cdci = track.m_cdciData)
        return match(cdci->m_blackRefLevel, cdci->m_whiteRefLevel);

    const auto& rgba = track.m_rgbaData;
    // An alpha pair is compared only if its lower level is given; then both of its levels must
    // match too.
    return rgba && match(rgba->m_componentMinRef, rgba->m_componentMaxRef) &&
           (!rgba->m_alphaMinRef || match(rgba->m_alphaMinRef, rgba->m_alphaMaxRef));
}

} // namespace

void PictureTrackInfoHandler::fixColorLevels(PictureTrackInfo& track, bool checkOnly)
{
    const std::uint32_t bits = bitsPerComponent(track);
    if (bits == 0)
        return;

    const auto applyRule = [&](LevelRule::Field low, LevelRule::Field high, Level& range) {
        // Components and alpha go through separate rules, so dropping one pair leaves the other
        // alone.
        LevelRule(low, high, range, checkOnly).apply(essenceEncodingFamily(track), bits);
    };
    if (auto& cdci = track.m_cdciData) {
        applyRule({cdci->m_blackRefLevel, "BlackRefLevel"}, {cdci->m_whiteRefLevel, "WhiteRefLevel"},
                  cdci->m_colorRange);
    } else if (auto& rgba = track.m_rgbaData) {
        // RGBA data has no range. The rules do not fill an absent value, so this one stays empty
        // and can serve both pairs.
        Level noRange;
        applyRule({rgba->m_componentMinRef, "ComponentMinRef"}, {rgba->m_componentMaxRef, "ComponentMaxRef"}, noRange);
        applyRule({rgba->m_alphaMinRef, "AlphaMinRef"}, {rgba->m_alphaMaxRef, "AlphaMaxRef"}, noRange);
    }
}

// The scaler keeps resampled chroma co-sited across and sites it between the lines where they are subsampled.
std::optional<std::uint8_t> PictureTrackInfoHandler::resampledSiting(const PictureTrackInfo& source,
                                                                     const PictureTrackInfo& target)
{
    const std::uint32_t across = horizontalSubsampling(target);
    const std::uint32_t down = verticalSubsampling(target);
    const std::uint32_t sourceAcross = horizontalSubsampling(source);
    const std::uint32_t sourceDown = verticalSubsampling(source);
    // A change in either direction counts as resampling. Zero stands for an unknown subsampling,
    // from which no siting can be derived.
    const bool resampled = across != sourceAcross || down != sourceDown;
    if (!resampled || across == 0 || down == 0 || sourceAcross == 0 || sourceDown == 0)
        return std::nullopt;
    constexpr std::uint8_t coSited = 0;
    constexpr std::uint8_t verticalMidpoint = 6;
    // From 4:2:2 to 4:2:0 the chroma is subsampled between lines and gets the midpoint; from 4:4:4
    // to 4:2:2 it stays co-sited.
    return down > 1 ? verticalMidpoint : coSited;
}

void PictureTrackInfoHandler::transformColorLevels(const PictureTrackInfo& source, PictureTrackInfo& target)
{
    // The target is brought in line with its own depth and family even if carrying fails halfway.
    // The first exception then goes on to the caller, unless fixing throws one itself.
    try {
        carryLevels(source, target);
        carrySiting(source, target);
    } catch (...) {
        fixColorLevels(target, false);
        throw;
    }
    fixColorLevels(target, false);
}

std::uint32_t PictureTrackInfoHandler::transformMinRefLevel(std::uint32_t srcBits, std::uint32_t dstBits,
                                                            std::uint32_t value)
{
    return saturated(rescaled(value, srcBits, dstBits));
}

std::uint32_t PictureTrackInfoHandler::transformMaxRefLevel(std::uint32_t srcBits, std::uint32_t dstBits,
                                                            std::uint32_t value)
{
    // The highest code must stay the highest: 255 at 8 bits becomes 1023 at 10, where a shift
    // alone would give 1020. Other values shift as usual, so 235 becomes 940.
    return value == highestLevel(srcBits) ? highestLevel(dstBits) : saturated(rescaled(value, srcBits, dstBits));
}

std::uint32_t PictureTrackInfoHandler::transformColorRange(std::uint32_t srcBits, std::uint32_t dstBits,
                                                           std::uint32_t range)
{
    // Zero is returned early, because `range - 1` below would wrap around.
    if (srcBits == dstBits || range == 0)
        return range;
    // The count and the highest code both stand for the full range, and both become the highest
    // code of the target: 256 and 255 at 8 bits give 1023 at 10.
    if (range == levelCount(srcBits) || range == highestLevel(srcBits))
        return highestLevel(dstBits);

    // 225 at 8 bits becomes 224 * 4 + 1 = 897 at 10 bits, and 897 leads back to 225.
    const std::uint64_t adjusted = rescaled(range - 1, srcBits, dstBits) + 1;
    if (adjusted > UINT32_MAX) {
        VANTREL_LOG_WARN(L"Calculated adjusted colorRangeValue going from "
                         << srcBits << L" to " << dstBits
                         << L" doesn't fit in 32-bit unsigned integer. Setting to maximum possible value.");
    }
    return saturated(adjusted);
}

bool PictureTrackInfoHandler::isVideoFullRange(const PictureTrackInfo& track)
{
    const std::uint32_t bits = bitsPerComponent(track);
    // Full means the whole code space here: 0 and 255 at 8 bits. The narrower full levels of DV do
    // not qualify, and the colour range is not consulted.
    return bits != 0 && hasBlackAndWhiteOf(track, codeSpace(bits));
}

bool PictureTrackInfoHandler::isVideoLegalRange(const PictureTrackInfo& track)
{
    const std::uint32_t bits = bitsPerComponent(track);
    if (bits == 0)
        return false;

    const LevelSet legal = legalLevels(bits);
    // A colour range that is absent does not contradict the levels, but one that is given must be
    // the legal one: 897 at 10 bits.
    const bool rangeAgrees = !track.m_cdciData || track.m_cdciData->m_colorRange.value_or(legal.range) == legal.range;
    return rangeAgrees && hasBlackAndWhiteOf(track, legal);
}

CDCIData PictureTrackInfoHandler::constructDefaultCDCIData(const PictureTrackInfo& track)
{
    CDCIData data;
    // Without a known depth the record is returned as constructed, with no levels filled in here.
    if (const std::uint32_t bits = bitsPerComponent(track); bits != 0) {
        const LevelSet legal = legalLevels(bits);
        data.m_blackRefLevel = legal.black;
        data.m_whiteRefLevel = legal.white;
        data.m_colorRange = legal.range;
    }
    return data;
}

RGBAData PictureTrackInfoHandler::constructDefaultRGBAData(const PictureTrackInfo& track)
{
    RGBAData data;
    const std::uint32_t bits = bitsPerComponent(track);
    if (bits == 0)
        return data;

    const LevelSet legal = legalLevels(bits);
    // Component levels need a pixel format or a compressed component depth on the track itself; a
    // depth from `bitsPerComponent` alone is not enough.
    if (track.m_pixelFormat || (track.m_compressedData && track.m_compressedData->m_componentDepth != 0)) {
        data.m_componentMinRef = legal.black;
        data.m_componentMaxRef = legal.white;
    }
    // Alpha gets the same legal levels as the components, which is what `isVideoLegalRange`
    // expects of an alpha pair.
    if (hasAlpha(track)) {
        data.m_alphaMinRef = legal.black;
        data.m_alphaMaxRef = legal.white;
    }
    return data;
}

} // namespace Vantrel
