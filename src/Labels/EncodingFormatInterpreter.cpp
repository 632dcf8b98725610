/*
 * Works out the track info of an encoded target from an encoding label and, where there is one,
 * the source. A picture label goes one of three ways: uncompressed, extended with a raster and an
 * edit rate after a separator, or simple. The last two are parsed into a raster template and
 * tokens, from which one shared function computes the result. The label helpers split and join at
 * the same separator, and nothing is kept between calls.
 */
#include <Vantrel/EncodingFormatInterpreter.h>

#include "Labels/TargetPicture.h"
#include "Labels/TargetSound.h"
#include "Labels/UncompressedLabel.h"
#include "Utilities/Media/EncodingLabel.h"

namespace Vantrel::ChainProcessing {

namespace {

using namespace EncodingInterpreterHelper;
using Utilities::ENCODING_LABEL_SEPARATOR;

std::wstring textOf(const wchar_t* text)
{
    // A `std::wstring` must not be built from a null pointer.
    return text ? text : L"";
}

/// The raster comes from the label, the samples from the source if there is one.
PictureTrackInfo_ptr computeForExtendedLabel(const std::wstring& label, const PictureTrackInfo* source)
{
    RasterTemplate raster;
    EncodingLabelTokens tokens;
    parseExtendedEncodingLabel(label, raster, tokens);
    // This must come after the parsing, which fills the same template, and before the computation
    // that reads it.
    if (source) {
        raster.m_compressedData = source->m_compressedData;
        raster.m_pixelFormat = source->m_pixelFormat;
    }
    PictureTrackInfo_ptr target = computePictureTrackInfoFromTokens(raster, tokens, /*exactRasterOnly=*/true);
    // The check compares the finished target with the request, so it can only come last.
    validateExtendedLabelIsSupported(*target, raster, tokens);
    return target;
}

PictureTrackInfo_ptr computeForSimpleLabel(const std::wstring& label, const PictureTrackInfo& source)
{
    RasterTemplate raster;
    EncodingLabelTokens tokens;
    parseSimpleEncodingLabel(source, label, raster, tokens);
    return computePictureTrackInfoFromTokens(raster, tokens, /*exactRasterOnly=*/false);
}

} // namespace

std::pair<std::wstring, std::optional<std::wstring>> EncodingFormatInterpreter::parseLabel(const std::wstring& label)
{
    const std::wstring_view base = Utilities::labelBase(label);
    // Equal lengths mean that nothing was cut off. `nullopt` keeps a missing extension apart from
    // an empty one.
    if (base.size() == label.size())
        return {label, std::nullopt};
    // The separator belongs to neither part: after a base of five characters and a separator of
    // one, the extension starts at index 6.
    return {std::wstring(base), label.substr(base.size() + ENCODING_LABEL_SEPARATOR.size())};
}

bool EncodingFormatInterpreter::labelContainsExtension(const wchar_t* label)
{
    return parseLabel(textOf(label)).second.has_value();
}

std::wstring EncodingFormatInterpreter::labelBase(const wchar_t* label)
{
    return parseLabel(textOf(label)).first;
}

std::wstring EncodingFormatInterpreter::constructLabel(const std::wstring& base,
                                                       const std::optional<std::wstring>& extension)
{
    return extension ? base + std::wstring(ENCODING_LABEL_SEPARATOR) + *extension : base;
}

std::wstring EncodingFormatInterpreter::constructLabel(const wchar_t* base, const wchar_t* rasterType,
                                                       const wchar_t* editRate)
{
    // Raster type "1080i" and edit rate "25" give the extension "1080i/25". A null part becomes
    // empty, but the slash stays.
    return constructLabel(textOf(base), textOf(rasterType) + L'/' + textOf(editRate));
}

PictureTrackInfo_ptr EncodingFormatInterpreter::computeTargetPictureTrackInfo(const PictureTrackInfo& source,
                                                                              const wchar_t* encodingLabel)
{
    const std::wstring label = textOf(encodingLabel);
    // The family is tested first, so an uncompressed label goes this way even if it has an
    // extension.
    if (label.starts_with(UNCOMPRESSED_FAMILY))
        return parseUncompressedLabel(source, label);
    if (labelContainsExtension(encodingLabel))
        return computeForExtendedLabel(label, &source);
    return computeForSimpleLabel(label, source);
}

PictureTrackInfo_ptr EncodingFormatInterpreter::computeTargetPictureTrackInfo(const wchar_t* encodingLabel)
{
    // With no source to take samples from, the label is read as an extended one without a test for
    // the extension.
    return computeForExtendedLabel(textOf(encodingLabel), nullptr);
}

SoundTrackInfo_ptr EncodingFormatInterpreter::computeTargetSoundTrackInfo(const SoundTrackInfo& source,
                                                                          const wchar_t* encodingLabel)
{
    return computeTargetSound(source, textOf(encodingLabel));
}

} // namespace Vantrel::ChainProcessing
