/*
 * Compares the reference levels of a picture with two constant tables and throws when they don't
 * match. The RGB check finds a row by depth, minimum and maximum, then asks whether that row lists
 * the colorimetry system. The YCbCr check goes the other way: depth and system pick the row, and
 * the three levels must equal the ones in it. Both first require the optional values to be
 * present, because the later steps dereference them without asking again.
 */
#include "IMF/Validation/ComponentLevels.h"

#include "IMF/Validation/Clauses.h"
#include "Kiv/Assert.h"

#include <array>
#include <string>

namespace Vantrel::IMF {

using ColorimetrySystem = IMFApplication2Validator::ColorimetrySystem;
using enum IMFApplication2Validator::ColorimetrySystem;

namespace {

/// Unused places at the end are 0, which is no system.
using Systems = std::array<ColorimetrySystem, 7>;

bool includes(const Systems& systems, ColorimetrySystem system)
{
    // {COLOR_3} is stored as 3, 0, 0, 0, 0, 0, 0, so without the first test a system of 0 would be
    // found in each row that has fewer than seven systems.
    return system != ColorimetrySystem{} && std::ranges::find(systems, system) != systems.end();
}

struct RGBRange {
    std::uint32_t depth;
    std::uint32_t minimum;
    std::uint32_t maximum;
    Systems systems;
};

// The triple of depth, minimum and maximum must stay unique, because validateRGBAData stops at the
// first row that matches it. Each depth has a narrow row and one that spans all codes, 0 to
// 2^depth - 1: 1023 for 10 bits. The narrow limits are the 8-bit ones times 2^(depth - 8), so 16
// and 235 become 64 and 940 at 10 bits.
constexpr RGBRange rgbRanges[] = {
    {8, 16, 235, {COLOR_1, COLOR_2, COLOR_3, COLOR_4}},
    {8, 0, 255, {COLOR_3}},
    {10, 64, 940, {COLOR_1, COLOR_2, COLOR_3, COLOR_4, COLOR_5, COLOR_6, COLOR_7}},
    {10, 0, 1023, {COLOR_3, COLOR_5, COLOR_6, COLOR_7}},
    {12, 256, 3760, {COLOR_5, COLOR_6, COLOR_7}},
    {12, 0, 4095, {COLOR_5, COLOR_6, COLOR_7}},
    {16, 4096, 60160, {COLOR_6, COLOR_7}},
    {16, 0, 65535, {COLOR_6, COLOR_7}},
};

struct YCbCrLevels {
    std::uint32_t depth;
    std::uint32_t black;
    std::uint32_t white;
    std::uint32_t colorRange;
    Systems systems;
};

// A pair of depth and system may stand in one row only, as validateCDCIData takes the first that
// fits. COLOR_4 has rows of its own because its color range differs: 254 instead of 225 at 8 bits.
// COLOR_6 is in no row, which is how it ends up in depthRuleForYCbCr.
constexpr YCbCrLevels yCbCrLevels[] = {
    {8, 16, 235, 225, {COLOR_1, COLOR_2, COLOR_3}},
    {8, 16, 235, 254, {COLOR_4}},
    {10, 64, 940, 897, {COLOR_1, COLOR_2, COLOR_3, COLOR_5, COLOR_7}},
    {10, 64, 940, 1013, {COLOR_4}},
    {12, 256, 3760, 3585, {COLOR_5, COLOR_7}},
    {16, 4096, 60160, 57345, {COLOR_7}},
};

std::wstring definedInLevelTables()
{
    return definedInBoth(L"Table 12", L"Table 7");
}

// Gives the text for a depth that has no row in yCbCrLevels. It is asked only after that search
// has failed.
const wchar_t* depthRuleForYCbCr(ColorimetrySystem system)
{
    switch (system) {
    case COLOR_1:
    case COLOR_2:
    case COLOR_3: return L"For COLOR.1, COLOR.2 and COLOR.3 Pixel Bit Depth shall be 8 or 10";
    case COLOR_4: return L"For COLOR.4 Pixel Bit Depth shall be 8 or 10";
    case COLOR_5:
    case COLOR_7: return L"For COLOR.5 and COLOR.7 Pixel Bit Depth shall be 10, 12 or 16 (only for COLOR.7)";
    // No depth would help here, so this throws its own message while the caller is still building
    // the one about depth.
    case COLOR_6: KIV_THROW(InvalidValue, L"COLOR.6 not allowed" << definedInBoth(L"Table 3", L"Table 4"));
    }
    // Reached by a value that is no enumerator, such as 0.
    refuseUnknownColorimetry();
}

// The row must be the one for this system and depth, and the three optionals must hold values.
// COLOR_4 at 10 bits with levels 64 and 940 but a color range of 897 passes the first two checks
// and fails the third, which expects 1013.
void checkCDCILevels(const CDCIData& data, ColorimetrySystem system, const YCbCrLevels& levels)
{
    const auto check = [&](const wchar_t* name, std::uint32_t actual, std::uint32_t expected) {
        if (actual != expected) {
            KIV_THROW(InvalidValue, L"For COLOR." << system << L" with Pixel Bit Depth " << levels.depth << L" " << name
                                                  << L" value shall be " << expected << L". Actual: " << actual
                                                  << definedInLevelTables());
        }
    };
    check(L"Black Ref Level", *data.m_blackRefLevel, levels.black);
    check(L"White Ref Level", *data.m_whiteRefLevel, levels.white);
    check(L"Color Range", *data.m_colorRange, levels.colorRange);
}

} // namespace

void validateRGBAData(const RGBAData& data, ColorimetrySystem system, std::uint32_t depth)
{
    KIV_REQUIRE(data.m_componentMinRef.has_value(), InvalidValue,
                L"Component Min Ref value shall be present" << definedInBoth(L"Table 10", L"Table 6"));
    KIV_REQUIRE(data.m_componentMaxRef.has_value(), InvalidValue,
                L"Component Max Ref value shall be present" << definedInBoth(L"Table 10", L"Table 6"));
    KIV_REQUIRE(!data.m_alphaMaxRef && !data.m_alphaMinRef, InvalidValue,
                L"Alpha Max Ref and Alpha Min Ref values shall not be present" << definedInApp2(L"Table 9"));
    // Comes before the search so that a depth such as 9 is reported as a bad depth and not as a
    // bad pair of limits.
    if (!isOneOf(depth, {8, 10, 12, 16})) {
        KIV_THROW(InvalidValue, L"Pixel Bit Depth shall be 8, 10, 12 or 16. Actual: "
                                    << depth << definedInBoth(L"Table 2", L"Table 3"));
    }

    const std::uint32_t minimum = *data.m_componentMinRef;
    const std::uint32_t maximum = *data.m_componentMaxRef;
    // Depths of 8 and 10 cite the base application, 12 and 16 its extension.
    const std::wstring definedIn = depth <= 10 ? definedInApp2(L"Table 10") : definedInApp2E(L"Table 6");
    const auto range = std::ranges::find_if(rgbRanges, [&](const RGBRange& row) {
        return row.depth == depth && row.minimum == minimum && row.maximum == maximum;
    });
    if (range == std::end(rgbRanges)) {
        KIV_THROW(InvalidValue, L"Unsupported Component Min Ref " << minimum << L" and Component Max Ref " << maximum
                                                                  << L" values for Pixel Bit Depth " << depth
                                                                  << definedIn);
    }
    // The limits can be right for the depth and still wrong for the system: 0 to 1023 at 10 bits
    // has a row, but COLOR_4 is not in it.
    if (!includes(range->systems, system)) {
        KIV_THROW(InvalidValue, L"COLOR." << system << L" not allowed for Component Min Ref " << minimum
                                          << L", Component Max Ref " << maximum << L", Pixel Bit Depth " << depth
                                          << definedIn);
    }
}

void validateCDCIData(const CDCIData& data, ColorimetrySystem system, std::uint32_t depth)
{
    KIV_REQUIRE(data.m_blackRefLevel.has_value(), InvalidValue,
                L"Black Ref Level value shall be present" << definedInLevelTables());
    KIV_REQUIRE(data.m_whiteRefLevel.has_value(), InvalidValue,
                L"White Ref Level value shall be present" << definedInLevelTables());
    KIV_REQUIRE(data.m_colorRange.has_value(), InvalidValue,
                L"Color Range value shall be present" << definedInLevelTables());
    // An empty optional is unequal to 0, so this one test refuses both a missing value and a wrong
    // one, and the message tells them apart.
    KIV_REQUIRE(data.m_colorSiting == 0, InvalidValue,
                L"Color Siting value shall be present and shall be 00h"
                    << definedInApp2(L"Table 11") << L" Actual: "
                    << (data.m_colorSiting ? std::to_wstring(*data.m_colorSiting) : L"none")
                    << L". Where the pictures are co-sited, the input's overrides can say so (ColorSiting 0).");

    for (const YCbCrLevels& levels : yCbCrLevels) {
        if (levels.depth == depth && includes(levels.systems, system))
            return checkCDCILevels(data, system, levels);
    }
    // COLOR_5 at 8 bits gets here, since its rows begin at 10 bits.
    KIV_THROW(InvalidValue, depthRuleForYCbCr(system) << L". Actual: " << depth << definedInLevelTables());
}

} // namespace Vantrel::IMF
