/*
 * Translates between colour labels and the recommendation that they stand for, and cleans up
 * labels that are obsolete or null. One table serves both directions: searching it by label reads
 * a recommendation from a track, and searching it by recommendation yields the labels to write.
 * What a track states outranks what its raster suggests, so `identifyColorRec` looks at the signal
 * only when `colorRec` found nothing. A second table drives the replacement of obsolete labels,
 * through pointers to the fields concerned.
 */
#include "Handlers/PictureTrackInfoHandler.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Utilities/Media/Labels.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <ostream>
#include <utility>

namespace Vantrel {

namespace {

using namespace Utilities::EssenceUtilities::Labels;

// Indexed by the value of `ColorRec`, so the order must follow the enumerators, and a new one
// needs a name here.
constexpr const wchar_t* colorRecNames[] = {L"Rec NotSet", L"Rec Unknown", L"Rec 601", L"Rec 709", L"Rec 2020"};

struct Recommendation {
    ColorRec colorRec;
    Label codingEquations;
    Label colorPrimaries;
};

// `setColorRec` writes exactly these labels, and reading recognises no others. A track with other
// primaries is therefore `Unknown`, even if its coding equations appear here.
constexpr Recommendation recommendations[] = {
    {ColorRec::Rec601, CODING_EQUATIONS_ITU601, COLOR_PRIMARIES_ITU470_PAL},
    {ColorRec::Rec709, CODING_EQUATIONS_ITU709, COLOR_PRIMARIES_ITU709},
    {ColorRec::Rec2020, CODING_EQUATIONS_SMPTERP224_ITU_BT2020_NCL, COLOR_PRIMARIES_ITU2020},
};

// A null label says as little as an absent one.
bool isGiven(const std::optional<Label>& label)
{
    return label && *label != NULL_UL;
}

// `kind` selects the column to search, so that primaries and equations share this lookup.
ColorRec colorRecOfLabel(const Label& label, Label Recommendation::*kind)
{
    const auto found = std::ranges::find(recommendations, label, kind);
    return found != std::end(recommendations) ? found->colorRec : ColorRec::Unknown;
}

/// By the SignalStandard property of ST 377-1.
ColorRec colorRecOfSignalCode(std::uint8_t code)
{
    constexpr std::uint8_t itu601 = 1;
    constexpr std::uint8_t smpte274 = 4;
    constexpr std::uint8_t smpte296 = 5;
    if (code == itu601)
        return ColorRec::Rec601;
    // Other codes give `NotSet` rather than `Unknown`, which lets `identifyColorRec` go on to the
    // raster.
    return code == smpte274 || code == smpte296 ? ColorRec::Rec709 : ColorRec::NotSet;
}

using LabelField = std::optional<Label> PictureTrackInfo::*;
// Pointers to members let one table address three different fields of a track.
constexpr LabelField transfer = &PictureTrackInfo::m_transferCharacteristic;
constexpr LabelField primaries = &PictureTrackInfo::m_colorPrimaries;
constexpr LabelField equations = &PictureTrackInfo::m_codingEquations;

/// A private label that older tools wrote before a public one existed.
struct ObsoleteLabel {
    LabelField field;
    Label obsolete;
    Label replacement;
    const wchar_t* obsoleteName;
    const wchar_t* replacementName;
};

constexpr ObsoleteLabel obsoleteLabels[] = {
    {transfer, ZUVO_PROPRIETARY_TRANSFER_CHARACTERISTIC_SRGB, TRANSFER_CHARACTERISTIC_ITU709,
     L"Transfer Characteristic sRGB", L"SMPTE RP224 registered ITU BT709"},
    {transfer, ZUVO_PROPRIETARY_TRANSFER_CHARACTERISTIC_SMPTE_RP431, TRANSFER_CHARACTERISTIC_SMPTE_DC28_DCDM,
     L"Transfer Characteristic SMPTE RP 431", L"SMPTE RP224 registered DC28 DCDM"},
    {transfer, ZUVO_PROPRIETARY_TRANSFER_CHARACTERISTIC_SMPTE_ST2084, TRANSFER_CHARACTERISTIC_SMPTE_ST_2084,
     L"Transfer Characteristic SMPTE ST 2048", L"SMPTE RP224 registered ST 2048"},
    {transfer, ZUVO_PROPRIETARY_TRANSFER_CHARACTERISTIC_ARIB_B67, TRANSFER_CHARACTERISTIC_ARIB_B67,
     L"Transfer Characteristic ARIB B67", L"SMPTE RP224 registered"},
    {primaries, ZUVO_PROPRIETARY_COLOR_PRIMARIES_SMPTE_RP431, COLOR_PRIMARIES_SMPTE_DCDM,
     L"Color Primaries SMPTE RP 431", L"SMPTE RP224_RP431 registered"},
    {primaries, ZUVO_PROPRIETARY_COLOR_PRIMARIES_SONY_SGAMUT3, COLOR_PRIMARIES_SONY_SGAMUT3,
     L"Color Primaries Sony SGamut3", L"Sony proprietary"},
    {primaries, ZUVO_PROPRIETARY_COLOR_PRIMARIES_SONY_SGAMUT3_CINE, COLOR_PRIMARIES_SONY_SGAMUT3_CINE,
     L"Color Primaries Sony SGamut3 Cine", L"Sony proprietary"},
    {primaries, ZUVO_PROPRIETARY_COLOR_PRIMARIES_ACES_V1_AP0, COLOR_PRIMARIES_ACES_V1_AP0,
     L"Color Primaries ACES V1 AP0", L"SMPTE RP224 registered"},
    {equations, ZUVO_PROPRIETARY_CODING_EQUATIONS_ITU_2020, CODING_EQUATIONS_SMPTERP224_ITU_BT2020_NCL,
     L"Coding Equations ITU 2020", L"SMPTE RP224 registered ITU BT 2020"},
};

void removeIfNull(std::optional<Label>& label, const wchar_t* name)
{
    // An absent optional never equals a label, so only a label that is present and null is
    // removed.
    if (label == NULL_UL) {
        VANTREL_LOG_WARN(L"Removing invalid " << name << L" property from pictureTrackInfo.");
        label.reset();
    }
}

} // namespace

std::wostream& operator<<(std::wostream& stream, ColorRec colorRec)
{
    // A negative value becomes a huge index in this cast, so the single comparison rejects both
    // ends.
    const auto index = static_cast<std::size_t>(colorRec);
    if (index >= std::size(colorRecNames))
        KIV_THROW(NotImplemented, L"Unexpected color rec value: " << static_cast<int>(colorRec));
    return stream << colorRecNames[index];
}

// The first source that is given decides: primaries, then equations, then the signal standard.
// Primaries of Rec 2020 beside equations of Rec 709 give `Rec2020`, and primaries outside the
// table give `Unknown` without a look at the equations.
ColorRec PictureTrackInfoHandler::colorRec(const PictureTrackInfo& track)
{
    if (isGiven(track.m_colorPrimaries))
        return colorRecOfLabel(*track.m_colorPrimaries, &Recommendation::colorPrimaries);
    // The identity equations of RGB pictures name no recommendation: their raster may still tell it.
    const bool identityOfRGB = colorModel(track) == COLORMODEL_RGB && track.m_codingEquations &&
                               compareMasked(*track.m_codingEquations, CODING_EQUATIONS_GBR, SMPTE_Version_Mask);
    if (isGiven(track.m_codingEquations) && !identityOfRGB)
        return colorRecOfLabel(*track.m_codingEquations, &Recommendation::codingEquations);
    return track.m_signalStandard ? colorRecOfSignalCode(*track.m_signalStandard) : ColorRec::NotSet;
}

void PictureTrackInfoHandler::takeIdentityEquationsOfJ2KAsRGB(PictureTrackInfo& track)
{
    auto& samples = track.m_compressedData;
    // Identity equations mean that the components are green, blue and red themselves. That fits
    // only samples without subsampling, hence the test for 1 in both directions.
    if (isJ2K(track) && samples && samples->m_colorModel == COLORMODEL_YUV && samples->m_horizontalSubSampling == 1 &&
        samples->m_verticalSubsampling == 1 && track.m_codingEquations &&
        compareMasked(*track.m_codingEquations, CODING_EQUATIONS_GBR, SMPTE_Version_Mask)) {
        // The colour model changes even if there are no levels to move. The CDCI record is emptied
        // in any case, and its colour range is not carried over; existing RGBA data is replaced
        // only if a black or white level was given.
        samples->m_colorModel = COLORMODEL_RGB;
        // The black and white of the CDCI descriptor are then those of the components; left as CDCI levels on an
        // RGB track, they were lost on the way to any target, which then took full-range samples as video levels.
        if (const std::optional<CDCIData> levels = std::exchange(track.m_cdciData, std::nullopt);
            levels && (levels->m_blackRefLevel || levels->m_whiteRefLevel))
            track.m_rgbaData = RGBAData{levels->m_blackRefLevel, levels->m_whiteRefLevel};
    }
}

ColorRec PictureTrackInfoHandler::identifyColorRec(const PictureTrackInfo& track)
{
    // `Unknown` counts as stated too: colours outside the three recommendations must not be
    // overruled by a guess from the raster.
    if (const ColorRec stated = colorRec(track); stated != ColorRec::NotSet)
        return stated;

    const SignalStandard signal = signalStandard(track);
    if (isSDSignal(signal))
        return ColorRec::Rec601;
    return isHDSignal(signal) ? ColorRec::Rec709 : ColorRec::NotSet;
}

void PictureTrackInfoHandler::setColorRec(PictureTrackInfo& track, ColorRec colorRec)
{
    // `NotSet` and `Unknown` have no row, so they throw here, before the track is changed.
    const auto labels = std::ranges::find(recommendations, colorRec, &Recommendation::colorRec);
    if (labels == std::end(recommendations))
        KIV_THROW(InvalidValue, L"ColorRec is not supported.");

    // Coding equations describe the step from RGB to YUV, so a track of another model keeps what
    // it has. The transfer characteristic is left alone for all models.
    if (colorModel(track) == COLORMODEL_YUV)
        track.m_codingEquations = labels->codingEquations;
    track.m_colorPrimaries = labels->colorPrimaries;
}

void PictureTrackInfoHandler::replaceObsoleteColorLabels(PictureTrackInfo& track)
{
    for (const ObsoleteLabel& entry : obsoleteLabels) {
        // `.` binds tighter than `.*`, so this picks the field that the entry names. The loop goes
        // on after a match, because one track may have obsolete labels in several fields.
        std::optional<Label>& label = track.*entry.field;
        // The mask leaves the version of the label out of the comparison, so an obsolete label is
        // found whichever version it was written with.
        if (!label || !compareMasked(*label, entry.obsolete, SMPTE_Version_Mask))
            continue;
        VANTREL_LOG_WARN(L"Detected Zuvo Proprietary " << entry.obsoleteName << L" label {" << label->toString()
                                                       << L"}, replacing with " << entry.replacementName << L" one {"
                                                       << entry.replacement.toString() << L"}.");
        label = entry.replacement;
    }
}

// `colorRec` already reads null labels as absent, so removing them does not change its answer.
void PictureTrackInfoHandler::removeInvalidNullColorLabels(PictureTrackInfo& track)
{
    removeIfNull(track.m_transferCharacteristic, L"transferCharateristic");
    removeIfNull(track.m_colorPrimaries, L"colorPrimaries");
    removeIfNull(track.m_codingEquations, L"codingEquations");
}

} // namespace Vantrel
