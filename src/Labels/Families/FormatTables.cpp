/*
 * Matches a raster against the families' tables and copies the chosen row into the track. Coding
 * is written first and geometry only once a rule applies, so a false result can leave a track with
 * an encoding but no new geometry. Rules are tried in table order and the first that applies ends
 * the search.
 */
#include "Labels/Families/FormatTables.h"

#include "Kiv/Text.h"
#include "Utilities/FeatureRegistry.h"

#include <utility>

namespace Vantrel::ChainProcessing::EncodingInterpreterHelper {

namespace {

constexpr std::pair<Rational32, Rates> namedRates[] = {
    {Core::RATE_2398, FPS_2398}, {Core::RATE_24, FPS_24},     {Core::RATE_25, FPS_25}, {Core::RATE_2997, FPS_2997},
    {Core::RATE_30, FPS_30},     {Core::RATE_4795, FPS_4795}, {Core::RATE_48, FPS_48}, {Core::RATE_50, FPS_50},
    {Core::RATE_5994, FPS_5994}, {Core::RATE_60, FPS_60},
};

bool applies(const RasterRule& rule, const RasterTemplate& raster)
{
    // A rule whose toggle is off is passed over like one for another raster, and the search goes
    // on with the next.
    return isAmong(raster, rule.rasters) && runsAt(raster, rule.rates) &&
           (!rule.feature || Utilities::isFeatureActive(rule.feature));
}

} // namespace

bool isAmong(const RasterTemplate& raster, Rasters rasters)
{
    // The shift in bitOf needs a standard whose number lies between 0 and 31.
    return rasters & bitOf(raster.m_signalStandard);
}

bool runsAt(const Rational32& editRate, Rates rates)
{
    for (const auto& [named, bit] : namedRates) {
        if (named == editRate)
            return rates & bit;
    }
    // A rate equal to none of the named ones lands here. Sets that list their rates refuse it,
    // while ANY_RATE and complements take it: allBut(FPS_48) accepts 100 fps.
    return rates & FPS_UNNAMED;
}

bool runsAt(const RasterTemplate& raster, Rates rates)
{
    return runsAt(raster.m_editRate, rates);
}

void setCoding(PictureTrackInfo& target, Encoding encoding, const Samples& samples)
{
    target.m_pictureEssenceEncoding = encoding;
    target.m_compressedData =
        CompressedData(samples.colorModel, samples.depth, samples.subsampling.horizontal, samples.subsampling.vertical);
}

// Writes all six fields, defaults included, so a second call fully replaces an earlier geometry.
void setGeometry(PictureTrackInfo& target, const Geometry& geometry)
{
    target.m_storedWidth = geometry.width;
    target.m_storedHeight = geometry.height;
    target.m_frameLayout = geometry.layout;
    target.m_displayHeight = geometry.displayHeight;
    target.m_displayYOffset = geometry.displayYOffset;
    target.m_sampledTopness = geometry.topness;
}

bool applyRules(std::span<const RasterRule> rules, const RasterTemplate& raster, PictureTrackInfo& target)
{
    for (const RasterRule& rule : rules) {
        if (applies(rule, raster)) {
            setGeometry(target, rule.geometry);
            return true;
        }
    }
    return false;
}

bool applyClass(const CodecClass& codecClass, const RasterTemplate& raster, PictureTrackInfo& target)
{
    setCoding(target, codecClass.encoding, codecClass.samples);
    // Written even when the row gives no rate, so that no value from a row tried earlier stays
    // behind.
    target.m_videoBitRate = codecClass.bitRate;
    return applyRules(codecClass.rules, raster, target);
}

bool applyFormats(std::span<const CodecClass> formats, std::wstring_view labelClass, const RasterTemplate& raster,
                  PictureTrackInfo& target)
{
    // A row without the raster leaves its coding in the target, and the next row of that name
    // overwrites it. For UHD, IMF-YCrCb first sets the 2K encoding, finds no rule, then takes the
    // 4K row. False covers an unknown name as well, so a caller that wants to throw for one must
    // look it up first.
    for (const CodecClass& format : formats) {
        if (format.name == labelClass && applyClass(format, raster, target))
            return true;
    }
    return false;
}

/// A label of the family's name alone, which families of one kind of coding take, is told so after the refusal's own
/// sentence, which quotes its empty class.
std::wstring withNoClassAdvice(const EncodingLabelTokens& tokens, std::wstring refusal)
{
    if (tokens.labelClass.empty())
        refusal += L" The encoding label names no class: give one after the family's name and a space.";
    return refusal;
}

std::wstring invalidClassText(const EncodingLabelTokens& tokens, const wchar_t* family)
{
    return withNoClassAdvice(tokens, KIV_TEXT(L"Invalid encoding class label \"" << tokens.labelClass << L"\" for "
                                                                                 << family << L" encoding family."));
}

std::wstring unimplementedClassText(const EncodingLabelTokens& tokens, const wchar_t* subject)
{
    return withNoClassAdvice(tokens,
                             KIV_TEXT(L"Support for the encoding class label \""
                                      << tokens.labelClass << L"\" is not implemented for " << subject << L"."));
}

} // namespace Vantrel::ChainProcessing::EncodingInterpreterHelper
