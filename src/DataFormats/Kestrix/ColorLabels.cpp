/*
 * Turns the color labels of a picture track into the strings that an encoder query expects. One
 * loop runs over three properties, each tying a member of the track to a query key and a table of
 * names. The table is searched from the top, and a row may also demand something of the track
 * besides its label. An empty name is the common answer for a label that is absent, deliberately
 * withheld or unknown, and the caller's flag then decides whether the key is written at all.
 */
#include "DataFormats/Kestrix/ColorLabels.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelperExtension.h"
#include "Utilities/Media/Labels.h"

#include <optional>
#include <span>
#include <string_view>

namespace Vantrel::Processors {

namespace {

using namespace Utilities::EssenceUtilities::Labels;
using MXF::SDK::Types::UniversalLabel;

bool isXAVCIntra(const PictureTrackInfo& track)
{
    return PictureTrackInfoHandler::isXAVCIntra(track);
}

// The depth is a template argument because the condition column holds plain function pointers,
// which cannot carry a value.
template <std::uint32_t bits>
bool hasBits(const PictureTrackInfo& track)
{
    return PictureTrackInfoHandler::bitsPerComponent(track) == bits;
}

/// The first row that fits decides.
struct ColorName {
    UniversalLabel label;
    std::string_view name; ///< Empty for a known label that is not passed on.
    // Null means that the label alone is enough.
    bool (*condition)(const PictureTrackInfo&) = nullptr;
};

// The two S-Gamut labels have two rows each: XAVC Intra takes the name, and other tracks fall to
// the empty row, which withholds the label without a warning. The conditional row must stay first,
// or it would never be reached.
constexpr ColorName primariesNames[] = {
    {COLOR_PRIMARIES_SMPTE170M, "601_525"},   {COLOR_PRIMARIES_ITU470_PAL, "601_625"},
    {COLOR_PRIMARIES_ITU709, "709"},          {COLOR_PRIMARIES_ITU2020, "2020"},
    {COLOR_PRIMARIES_SMPTE_DCDM, "DCI-P3"},   {COLOR_PRIMARIES_P3D65, "P3D65"},
    {COLOR_PRIMARIES_ACES_V1_AP0, "ACES1.0"}, {COLOR_PRIMARIES_SONY_SGAMUT3, "SGamut3", isXAVCIntra},
    {COLOR_PRIMARIES_SONY_SGAMUT3, ""},       {COLOR_PRIMARIES_SONY_SGAMUT3_CINE, "SGamut3.Cine", isXAVCIntra},
    {COLOR_PRIMARIES_SONY_SGAMUT3_CINE, ""},
};

// For ITU2020 the depth picks the row: 12 bits give "2020_12", 10 bits give "2020_10" and, say, 8
// bits fall through to "2020". The row without a condition must therefore stay last of the three.
constexpr ColorName transferNames[] = {
    {TRANSFER_CHARACTERISTIC_ITU470_PAL, "470BG"},
    {TRANSFER_CHARACTERISTIC_ITU709, "709"},
    {TRANSFER_CHARACTERISTIC_SMPTE240M, "240M"},
    {TRANSFER_CHARACTERISTIC_SMPTE274M_296M, "274"},
    {TRANSFER_CHARACTERISTIC_ITU1361, "1361_ExtGamut"},
    {TRANSFER_CHARACTERISTIC_LINEAR, "Linear"},
    {TRANSFER_CHARACTERISTIC_SMPTE_DC28_DCDM, "ST428_1"},
    {TRANSFER_CHARACTERISTIC_IEC6196624_xvYCC, "61966_2_4"},
    {TRANSFER_CHARACTERISTIC_ITU2020, "2020_12", hasBits<12>},
    {TRANSFER_CHARACTERISTIC_ITU2020, "2020_10", hasBits<10>},
    {TRANSFER_CHARACTERISTIC_ITU2020, "2020"},
    {TRANSFER_CHARACTERISTIC_SMPTE_ST_2084, "PQ"},
    {TRANSFER_CHARACTERISTIC_ARIB_B67, "HLG"},
};

// GBR is listed with an empty name so that it counts as recognized and logs nothing.
constexpr ColorName equationsNames[] = {
    {CODING_EQUATIONS_ITU601, "601"},     {CODING_EQUATIONS_ITU709, "709"},
    {CODING_EQUATIONS_SMPTE240M, "240M"}, {CODING_EQUATIONS_YCgCo, "YCgCo"},
    {CODING_EQUATIONS_GBR, ""},           {CODING_EQUATIONS_SMPTERP224_ITU_BT2020_NCL, "2020"},
};

struct ColorProperty {
    std::optional<UniversalLabel> PictureTrackInfo::*label;
    const wchar_t* title;
    const char* key;
    std::span<const ColorName> names;
};

constexpr ColorProperty properties[] = {
    {&PictureTrackInfo::m_colorPrimaries, L"ColorPrimaries", "color_primaries", primariesNames},
    {&PictureTrackInfo::m_transferCharacteristic, L"TransferCharacteristic", "transfer_characteristic", transferNames},
    {&PictureTrackInfo::m_codingEquations, L"CodingEquations", "coding_equations", equationsNames},
};

std::string_view nameOf(const ColorProperty& property, const PictureTrackInfo& track)
{
    const std::optional<UniversalLabel>& label = track.*property.label;
    if (!label)
        return {};
    for (const ColorName& row : property.names) {
        // The comparison is masked, not exact, so a label may differ from the row in the bits that
        // the mask leaves out. The condition is asked only once the label fits.
        if (compareMasked(*label, row.label, SMPTE_Version_Mask) && (!row.condition || row.condition(track)))
            return row.name;
    }
    // Reached only when a label is present and no row fits; an absent label has already returned
    // silently.
    VANTREL_LOG_WARN(L"Found unrecognized " << property.title << L" - cannot forge it to KX query: "
                                            << Kiv::Utilities::StringHelper::toString(*label));
    return {};
}

} // namespace

void forgeColorLabels(const PictureTrackInfo& track, codecs::IKXNode& query, bool fillUnspecified)
{
    for (const ColorProperty& property : properties) {
        // Without `fillUnspecified` the key is not touched, so a value already in the query stays.
        if (const std::string_view name = nameOf(property, track); !name.empty())
            query.SetString(property.key, name);
        else if (fillUnspecified)
            query.SetString(property.key, "Unspecified");
    }
}

} // namespace Vantrel::Processors
