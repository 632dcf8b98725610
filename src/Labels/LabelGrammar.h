#pragma once

#include "Labels/RasterTemplate.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

/// Takes picture labels apart:
///
///     label     = family [" " class] [" - " extension]
///     extension = (raster name | width "x" height ["p" | "i"]) "/" rate name
namespace Vantrel::ChainProcessing::EncodingInterpreterHelper {

/// The base of a picture label.
struct EncodingLabelTokens {
    std::wstring labelFamily;
    std::wstring labelClass; ///< Empty for a base of one word.
};

std::wostream& operator<<(std::wostream& stream, const EncodingLabelTokens& tokens);

/// These throw `InvalidValue` for a name that is not exactly one of theirs.
SignalStandard parseRasterType(std::wstring_view name);
Rational32 parseEditRate(std::wstring_view name);

/// With `deriveAspectRatio` the ratio is that of the size, as for square pixels; otherwise it stays unset.
RasterTemplate parseLabelExtension(std::wstring_view extension, bool deriveAspectRatio);
RasterTemplate parsePictureTrackInfo(const PictureTrackInfo& source);

void parseExtendedEncodingLabel(const std::wstring& label, RasterTemplate& raster, EncodingLabelTokens& tokens);
/// For a label without extension, whose raster is that of the source.
void parseSimpleEncodingLabel(const PictureTrackInfo& source, const std::wstring& label, RasterTemplate& raster,
                              EncodingLabelTokens& tokens);

/// What lies between runs of blanks, as views of `text`.
std::vector<std::wstring_view> wordsOf(std::wstring_view text);

/// Reads the decimal number at the start of `text` and steps over it; nothing if there is none, or if it does not
/// fit a signed 32-bit integer.
std::optional<std::uint32_t> takeNumber(std::wstring_view& text);

} // namespace Vantrel::ChainProcessing::EncodingInterpreterHelper
