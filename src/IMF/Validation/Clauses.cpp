/*
 * Composes the closing words of refusals from a clause and the standard it stands in, and throws
 * the refusals that several rules share.
 */
#include "IMF/Validation/Clauses.h"

#include "Kiv/Assert.h"

namespace Vantrel::IMF {

namespace {

constexpr const wchar_t* ofApp2 = L" @ SMPTE ST 2067-20:2016";
constexpr const wchar_t* ofApp2E = L" @ SMPTE ST 2067-21:2016";

} // namespace

// The result begins with a period, so the text before it must not end in one: `Table 2` gives `.
// Defined in Table 2 @ SMPTE ST 2067-20:2016.`
std::wstring definedInApp2(const wchar_t* clause)
{
    return KIV_TEXT(L". Defined in " << clause << ofApp2 << L".");
}

std::wstring definedInApp2E(const wchar_t* clause)
{
    return KIV_TEXT(L". Defined in " << clause << ofApp2E << L".");
}

std::wstring definedInBoth(const wchar_t* clauseOfApp2, const wchar_t* clauseOfApp2E)
{
    return KIV_TEXT(L". Defined in " << clauseOfApp2 << ofApp2 << L" and " << clauseOfApp2E << ofApp2E << L".");
}

void requireRGBOrYCbCr(ColorModel colorModel)
{
    if (colorModel != COLORMODEL_RGB && colorModel != COLORMODEL_YUV) {
        // The cast makes the message show the color model as its enum number.
        KIV_THROW(InvalidValue, L"Color Component shall be RGB or YCbCr. Actual: "
                                    << static_cast<int>(colorModel) << definedInApp2(L"section 5.1.3.5"));
    }
}

void refuseUnknownColorimetry()
{
    KIV_THROW(InvalidValue, L"Unknown Colorimetry System" << definedInBoth(L"Table 3", L"Table 4"));
}

} // namespace Vantrel::IMF
