/*
 * Refuses DV-based 100 pictures whose edit rate does not belong to their system, which is found by
 * looking up the display height in a small table. Pictures of other encodings pass at once.
 */
#include "ChainProcessing/Target/DVCProHDRates.h"

#include "Core/Rates.h"
#include "Kiv/Assert.h"
#include "Model/PictureTrackInfo.h"

namespace Vantrel::ChainProcessing {

namespace {

constexpr struct {
    std::uint32_t displayHeight;
    const wchar_t* name;
    Rational32 editRates[2];
} dv100Systems[] = {
    {540, L"1080i", {{25, 1}, {30000, 1001}}},
    {720, L"720p", {{50, 1}, {60000, 1001}}},
};

} // namespace

void requireDVCProHDEditRate(const PictureTrackInfo& picture, const wchar_t* container)
{
    if (picture.m_pictureEssenceEncoding != PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_100)
        return;
    for (const auto& [displayHeight, name, editRates] : dv100Systems) {
        // A height that is in neither row passes. Height 720 at 25/1 finds the second row but
        // neither of its rates, so it throws; at 60000/1001 it passes.
        if (picture.m_displayHeight == displayHeight && picture.m_editRate != editRates[0] &&
            picture.m_editRate != editRates[1])
            KIV_THROW(InvalidFormat, L"DVCPRO HD " << name << L" having edit rate " << picture.m_editRate
                                                   << L" is not supported for " << container << L" container.");
    }
}

} // namespace Vantrel::ChainProcessing
