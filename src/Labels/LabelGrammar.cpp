/*
 * Turns the text of a picture label into tokens (family and class) and a raster template. An
 * extended label is split into base and extension, and the extension gives the raster; a simple
 * label gives the tokens alone, and the raster is copied from the source track. Both paths split
 * text into views and copy the parts that are kept into strings, so the tokens do not depend on
 * the label's lifetime. Names are looked up in fixed tables by exact match, and text that does not
 * fit the grammar ends in an exception.
 */
#include "Labels/LabelGrammar.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"

#include <Vantrel/EncodingFormatInterpreter.h>

#include <algorithm>
#include <limits>

namespace Vantrel::ChainProcessing::EncodingInterpreterHelper {

namespace {

using enum SignalStandard;
using namespace MXF::SDK::Metadata::Structural;

template <typename Value>
struct Named {
    std::wstring_view name;
    Value value;
};

// No name here may contain an 'x': parseLabelExtension() takes a raster type with exactly one 'x'
// for an explicit size and never looks it up.
constexpr Named<SignalStandard> g_rasterTypes[] = {
    {L"480i", kSS_525_60_I}, {L"480p", kSS_525_60_P}, {L"576i", kSS_625_50_I}, {L"576p", kSS_625_50_P},
    {L"1080i", kSS_1080_I},  {L"1080p", kSS_1080_P},  {L"720p", kSS_720_P},    {L"UHDTV1", kSS_UHDTV1},
    {L"UHDTV2", kSS_UHDTV2}, {L"2k", kSS_2K},         {L"4k", kSS_4K},
};

constexpr Named<Rational32> g_editRates[] = {
    {L"23.98", Core::RATE_2398}, {L"24", Core::RATE_24},      {L"25", Core::RATE_25}, {L"29.97", Core::RATE_2997},
    {L"30", Core::RATE_30},      {L"47.95", Core::RATE_4795}, {L"48", Core::RATE_48}, {L"50", Core::RATE_50},
    {L"59.94", Core::RATE_5994}, {L"60", Core::RATE_60},
};

constexpr const wchar_t* unsupportedRasterType = L"Unsupported raster type in Encoding label extension.";
constexpr const wchar_t* expectingFamilyAndClass =
    L"Expecting an EncodingLabel with a '<family> <class>' designation. (i.e. separated by a single space ' ')";

template <typename Value, std::size_t Count>
Value lookUp(const Named<Value> (&table)[Count], std::wstring_view name, const wchar_t* refusal)
{
    // The comparison is exact, case included: "2k" is found, "2K" is refused.
    const auto entry = std::ranges::find(table, name, &Named<Value>::name);
    // Quoted, so that a space or a case that the label should not have shows.
    if (entry == std::end(table))
        KIV_THROW(InvalidValue, refusal << L" The label gives '" << name << L"'.");
    return entry->value;
}

/// Empty fields count, so there is always at least one.
std::vector<std::wstring_view> fieldsOf(std::wstring_view text, wchar_t separator)
{
    // The results are views into the caller's characters and must not outlive them. "a//b" split
    // at '/' gives "a", "" and "b", and an empty text gives one empty field.
    std::vector<std::wstring_view> fields;
    for (std::size_t end = text.find(separator); end != text.npos; end = text.find(separator)) {
        fields.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    fields.push_back(text);
    return fields;
}

/// Nothing unless there are one or two fields.
std::optional<EncodingLabelTokens> tokensOf(const std::vector<std::wstring_view>& fields)
{
    // The list can be empty only when it comes from wordsOf(), for a label of nothing but blanks;
    // fieldsOf() returns at least one field.
    if (fields.empty() || fields.size() > 2)
        return std::nullopt;
    return EncodingLabelTokens{std::wstring(fields[0]), std::wstring(fields.size() == 2 ? fields[1] : L"")};
}

/// Whatever follows the digits is ignored. A refusal quotes the whole raster type, `rasterType`, as the host wrote
/// it: one side of the 'x' alone may be empty.
std::uint32_t parseDimension(std::wstring_view text, std::wstring_view rasterType)
{
    // Steps over the digits in this function's own copy of the view, so the caller can still
    // search the whole text for the scan letter.
    const std::optional<std::uint32_t> number = takeNumber(text);
    if (!number)
        KIV_THROW(InvalidValue, unsupportedRasterType << L" The label gives '" << rasterType << L"'.");
    return *number;
}

RasterTemplate parseExplicitSize(std::wstring_view rasterType, std::wstring_view width, std::wstring_view heightAndScan)
{
    RasterTemplate raster;
    raster.m_width = parseDimension(width, rasterType);
    raster.m_height = parseDimension(heightAndScan, rasterType);
    // Without a letter the layout stays unset, and a later call of interlaced() throws
    // InvalidState. If both letters occur, 'p' wins.
    if (heightAndScan.find(L'p') != heightAndScan.npos) {
        raster.m_frameLayout = FRAME_LAYOUT_FULL_FRAME;
    } else if (heightAndScan.find(L'i') != heightAndScan.npos) {
        raster.m_frameLayout = FRAME_LAYOUT_SEPARATE_FIELDS;
        // A raster of separate fields holds the lines of one field, as the interlaced standards
        // do: "1920x1080i" is kept as 1920 by 540. An odd height is rounded down.
        raster.m_height /= 2;
    }
    return raster;
}

} // namespace

std::wostream& operator<<(std::wostream& stream, const EncodingLabelTokens& tokens)
{
    return stream << tokens.labelFamily << L' ' << tokens.labelClass;
}

SignalStandard parseRasterType(std::wstring_view name)
{
    return lookUp(g_rasterTypes, name, unsupportedRasterType);
}

Rational32 parseEditRate(std::wstring_view name)
{
    return lookUp(g_editRates, name, L"Unsupported edit rate in Encoding label extension.");
}

RasterTemplate parseLabelExtension(std::wstring_view extension, bool deriveAspectRatio)
{
    const std::vector<std::wstring_view> fields = fieldsOf(extension, L'/');
    if (fields.size() != 2) {
        KIV_THROW(InvalidLabel, L"Expecting a label extension to be a '<raster type>/<edit rate>' designation. "
                                L"(i.e. separated by a '/').");
    }

    RasterTemplate raster;
    // An explicit size leaves the signal standard at kSS_Invalid, even where the numbers are those
    // of a named raster. Any number of 'x' other than one leads to the name lookup, so "1x2x3" is
    // refused as an unknown raster type.
    if (const std::vector<std::wstring_view> size = fieldsOf(fields[0], L'x'); size.size() == 2)
        raster = parseExplicitSize(fields[0], size[0], size[1]);
    else
        raster.m_signalStandard = parseRasterType(fields[0]);

    // Must follow the parsing of the raster type, because the stored size comes from either the
    // explicit numbers or the standard. For "2k" the ratio is 2048:1080.
    if (deriveAspectRatio)
        raster.m_aspectRatio = {static_cast<int>(raster.storedWidth()), static_cast<int>(raster.storedHeight())};
    raster.m_editRate = parseEditRate(fields[1]);
    return raster;
}

RasterTemplate parsePictureTrackInfo(const PictureTrackInfo& source)
{
    // The display size goes into the explicit width and height, so where it is not 0 it takes
    // precedence over the standard's size. The samples are carried along as well, which a raster
    // read from a label never has; families that choose a depth by the source depend on them.
    return {.m_signalStandard = PictureTrackInfoHandler::signalStandard(source),
            .m_width = source.m_displayWidth,
            .m_height = source.m_displayHeight,
            .m_frameLayout = source.m_frameLayout,
            .m_editRate = source.m_editRate,
            .m_aspectRatio = source.m_displayAspectRatio,
            .m_compressedData = source.m_compressedData,
            .m_pixelFormat = source.m_pixelFormat};
}

void parseExtendedEncodingLabel(const std::wstring& label, RasterTemplate& raster, EncodingLabelTokens& tokens)
{
    const auto [base, extension] = EncodingFormatInterpreter::parseLabel(label);
    if (!extension) {
        KIV_THROW(InvalidLabel, L"Expecting an EncodingLabel to have a label extensions in a format <family> <class> "
                                L"- <extension> (separated by a ' - ') and not \""
                                    << label << L"\".");
    }
    // Splits strictly at each blank, so two blanks between family and class make three fields and
    // the label is refused. parseSimpleEncodingLabel() is more lenient: it uses wordsOf(), which
    // drops the empty field.
    const std::optional<EncodingLabelTokens> parsed = tokensOf(fieldsOf(base, L' '));
    if (!parsed)
        KIV_THROW(InvalidLabel, expectingFamilyAndClass << L" and not \"" << label << L"\".");

    // The tokens are written before the extension is parsed, because the class decides about the
    // aspect ratio. If the extension is then refused, `tokens` has already changed while `raster`
    // has not.
    tokens = *parsed;
    raster = parseLabelExtension(*extension, /*deriveAspectRatio=*/tokens.labelClass == L"DCI");
    // The scan is asked for last, so only H.264 HQX can fail here with InvalidState for an
    // explicit size without 'p' or 'i'.
    if (tokens.labelFamily == L"H.264" && tokens.labelClass == L"HQX" && raster.interlaced())
        KIV_THROW(InvalidFormat, L"Transcoding to H.264 HQX interlaced is not supported");
}

void parseSimpleEncodingLabel(const PictureTrackInfo& source, const std::wstring& label, RasterTemplate& raster,
                              EncodingLabelTokens& tokens)
{
    if (EncodingFormatInterpreter::labelContainsExtension(label.c_str())) {
        KIV_THROW(OperationNotAllowed, L"Encoding label contains extension. Use computeTargetPictureTrackInfo "
                                       L"(const Core::WChar* encodingLabel) instead.");
    }
    const std::optional<EncodingLabelTokens> parsed = tokensOf(wordsOf(label));
    if (!parsed)
        KIV_THROW(InvalidLabel, expectingFamilyAndClass << L".");

    tokens = *parsed;
    raster = parsePictureTrackInfo(source);
}

std::vector<std::wstring_view> wordsOf(std::wstring_view text)
{
    std::vector<std::wstring_view> words = fieldsOf(text, L' ');
    // The views are compared by content, so every empty field goes, whether it came from a
    // leading, a trailing or a doubled blank. A blank text leaves an empty list.
    std::erase(words, std::wstring_view());
    return words;
}

std::optional<std::uint32_t> takeNumber(std::wstring_view& text)
{
    // If the text is all digits, the search returns npos and substr() takes everything.
    const std::wstring_view digits = text.substr(0, text.find_first_not_of(L"0123456789"));
    if (digits.empty())
        return std::nullopt;

    std::int64_t number = 0;
    for (const wchar_t digit : digits) {
        number = number * 10 + (digit - L'0');
        // Checked after each digit, so the 64-bit number cannot overflow however long the text is.
        // 2147483647 is accepted and 2147483648 is not. On refusal `text` has not been moved.
        if (number > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
    }
    text.remove_prefix(digits.size());
    return static_cast<std::uint32_t>(number);
}

} // namespace Vantrel::ChainProcessing::EncodingInterpreterHelper
