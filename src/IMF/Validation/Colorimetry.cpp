/*
 * Finds the colorimetry system of a picture track by matching its labels against a table.
 * `determineColorimetrySystem` first requires each label it needs to be present and to occur
 * somewhere in the table, then looks for the row that holds the track's primaries and transfer
 * together. The first pass makes the later dereferences valid, and it separates a label that no
 * system uses from labels that do not belong together. Coding equations are examined only for
 * YCbCr.
 */
#include "IMF/Validation/IMFApplication2Validator.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "IMF/Validation/Clauses.h"
#include "Kiv/Assert.h"
#include "Utilities/Media/Labels.h"

namespace Vantrel::IMF {

using namespace Utilities::EssenceUtilities::Labels;
using enum IMFApplication2Validator::ColorimetrySystem;
using MXF::SDK::Types::UniversalLabel;

namespace {

/// The labels of one system.
struct Colorimetry {
    IMFApplication2Validator::ColorimetrySystem system;
    // Optional although each row gives a value: the three label members need one type so that a
    // single kind of member pointer can select among them.
    std::optional<UniversalLabel> primaries;
    std::optional<UniversalLabel> transfer;
    std::optional<UniversalLabel> equations; ///< None where the system is for RGB only.
};

// No two rows name the same pair of primaries and transfer, so that pair alone selects a system.
// COLOR_5 and COLOR_7, for example, share primaries and equations and differ only in transfer.
constexpr Colorimetry colorimetries[] = {
    {COLOR_1, COLOR_PRIMARIES_ITU470_PAL, TRANSFER_CHARACTERISTIC_ITU709, CODING_EQUATIONS_ITU601},
    {COLOR_2, COLOR_PRIMARIES_SMPTE170M, TRANSFER_CHARACTERISTIC_ITU709, CODING_EQUATIONS_ITU601},
    {COLOR_3, COLOR_PRIMARIES_ITU709, TRANSFER_CHARACTERISTIC_ITU709, CODING_EQUATIONS_ITU709},
    {COLOR_4, COLOR_PRIMARIES_ITU709, TRANSFER_CHARACTERISTIC_IEC6196624_xvYCC, CODING_EQUATIONS_ITU709},
    {COLOR_5, COLOR_PRIMARIES_ITU2020, TRANSFER_CHARACTERISTIC_ITU2020, CODING_EQUATIONS_SMPTERP224_ITU_BT2020_NCL},
    {COLOR_6, COLOR_PRIMARIES_P3D65, TRANSFER_CHARACTERISTIC_SMPTE_ST_2084, std::nullopt},
    {COLOR_7, COLOR_PRIMARIES_ITU2020, TRANSFER_CHARACTERISTIC_SMPTE_ST_2084,
     CODING_EQUATIONS_SMPTERP224_ITU_BT2020_NCL},
};

/// One of the three kinds of label, and where the standards list its values.
struct LabelKind {
    const wchar_t* name;
    // Selects the column of the table, which lets the same checks and refusals serve all three
    // kinds of label.
    std::optional<UniversalLabel> Colorimetry::*ofSystem;
    const wchar_t* clauseOfApp2;
    const wchar_t* clauseOfApp2E;
};

constexpr LabelKind transfer{L"Transfer Characteristic", &Colorimetry::transfer, L"section 6.1.2.1.5",
                             L"section 6.1.1"};
constexpr LabelKind equations{L"Coding Equations", &Colorimetry::equations, L"section 6.1.2.1.6", L"section 6.1.2"};
constexpr LabelKind primaries{L"Color Primaries", &Colorimetry::primaries, L"section 6.1.2.1.7", L"section 6.1.3"};

// A row without a label of this kind matches nothing. Labels are compared under a mask, so a
// difference in the masked-out part does not count.
bool uses(const Colorimetry& colorimetry, const LabelKind& kind, const UniversalLabel& label)
{
    const std::optional<UniversalLabel>& reference = colorimetry.*kind.ofSystem;
    return reference && compareMasked(label, *reference, SMPTE_Version_Mask);
}

[[noreturn]] void refuse(const LabelKind& kind, const UniversalLabel& label, const std::wstring& circumstance = {})
{
    KIV_THROW(InvalidValue, L"Not applicable " << kind.name << L" value '" << label.toString() << L"'" << circumstance
                                               << definedInBoth(kind.clauseOfApp2, kind.clauseOfApp2E));
}

// Dereferences the track's primaries, so it may be called only after `requireKnownLabels` has
// found them present.
[[noreturn]] void refuseForPrimaries(const LabelKind& kind, const UniversalLabel& label, const PictureTrackInfo& track)
{
    refuse(kind, label, L" for Color Primaries value '" + track.m_colorPrimaries->toString() + L"'");
}

// One matching row is enough, whatever the other labels are. PAL primaries with an ST 2084
// transfer pass here and are refused later, when no row holds both.
void requireKnown(const LabelKind& kind, const UniversalLabel& label)
{
    if (std::ranges::none_of(colorimetries, [&](const Colorimetry& row) { return uses(row, kind, label); }))
        refuse(kind, label);
}

// The order decides which problem is reported when there are several: transfer, then equations,
// then primaries.
void requireKnownLabels(const PictureTrackInfo& track, bool isYCbCr)
{
    KIV_REQUIRE(track.m_transferCharacteristic.has_value(), InvalidValue,
                L"Transfer Characteristic value shall be present. See section 6.1.2.1.5 @ SMPTE ST 2067-20:2016.");
    requireKnown(transfer, *track.m_transferCharacteristic);
    // For RGB the equations are not looked at, so a missing or unknown value is no reason to
    // refuse the track.
    if (isYCbCr) {
        KIV_REQUIRE(track.m_codingEquations.has_value(), InvalidValue,
                    L"Coding Equations value shall be present if YCbCr sampling is used. See section 6.1.2.1.6 @ SMPTE "
                    L"ST 2067-20:2016 and section 6.1.2 @ SMPTE ST 2067-21:2016. Shall be ignored if RGB sampling is "
                    L"used.");
        requireKnown(equations, *track.m_codingEquations);
    }
    KIV_REQUIRE(track.m_colorPrimaries.has_value(), InvalidValue,
                L"Color Primaries value shall be present. See Section 6.1.2.1.7 @ SMPTE ST 2067-20:2016.");
    requireKnown(primaries, *track.m_colorPrimaries);
}

void requireCodingEquations(const PictureTrackInfo& track, const Colorimetry& colorimetry)
{
    // Has to come before the comparison: `uses` is false for an empty entry, and the refusal would
    // then blame the label instead of the combination with YCbCr.
    if (!colorimetry.equations) {
        KIV_THROW(InvalidValue, L"An image frame that combines COLOR.6 colorimetry with YCbCr color components is not "
                                L"supported. Section 5.1 @ SMPTE ST 2067-21:2016.");
    }
    if (!uses(colorimetry, equations, *track.m_codingEquations))
        refuseForPrimaries(equations, *track.m_codingEquations, track);
}

} // namespace

IMFApplication2Validator::ColorimetrySystem
IMFApplication2Validator::determineColorimetrySystem(const PictureTrackInfo& track) const
{
    const ColorModel colorModel = PictureTrackInfoHandler::colorModel(track);
    requireRGBOrYCbCr(colorModel);
    const bool isYCbCr = colorModel == COLORMODEL_YUV;
    requireKnownLabels(track, isYCbCr);

    for (const Colorimetry& colorimetry : colorimetries) {
        // With ITU2020 primaries and an ST 2084 transfer, COLOR_5 fails on the transfer and the
        // search goes on to COLOR_7.
        if (uses(colorimetry, primaries, *track.m_colorPrimaries) &&
            uses(colorimetry, transfer, *track.m_transferCharacteristic)) {
            // Equations that do not fit end the search with an exception; no later row is tried,
            // as none has the same pair.
            if (isYCbCr)
                requireCodingEquations(track, colorimetry);
            return colorimetry.system;
        }
    }
    // Reached when each label is known but no row pairs these primaries with this transfer. The
    // call never returns, so the function needs no value here.
    refuseForPrimaries(transfer, *track.m_transferCharacteristic, track);
}

} // namespace Vantrel::IMF
