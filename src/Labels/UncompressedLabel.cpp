/*
 * Turns an "Uncompressed" label with an optional frame layout into the picture track that the
 * source decodes to. parseUncompressedLabel checks the words, takes the decoded format, drops the
 * padding and only then converts the layout, which halves or doubles the heights. Parsing and
 * printing share one table of names.
 */
#include "Labels/UncompressedLabel.h"

#include "Handlers/PictureFormatMerge.h"
#include "Kiv/Assert.h"
#include "Labels/LabelGrammar.h"
#include "platform/MXF/Types/FrameLayout.h"

#include <algorithm>

namespace Vantrel::ChainProcessing::EncodingInterpreterHelper {

namespace {

using namespace MXF::SDK::Metadata::Structural;

/// Indexed by the frame layout.
constexpr std::wstring_view layoutNames[] = {L"FULL_FRAME", L"SEPARATE_FIELDS", L"SINGLE_FIELD", L"MIXED_FIELDS",
                                             L"SEGMENTED_FRAME"};

// Pairs a height with the name that an error message gives it.
struct RectangleHeight {
    const wchar_t* name;
    std::uint32_t PictureTrackInfo::*lines;
};

// These heights are halved or doubled together, so that the rectangles keep their proportions to
// each other.
constexpr RectangleHeight heights[] = {
    {L"stored", &PictureTrackInfo::m_storedHeight},
    {L"sampled", &PictureTrackInfo::m_sampledHeight},
    {L"display", &PictureTrackInfo::m_displayHeight},
};

std::uint8_t parseLayout(std::wstring_view name)
{
    const auto found = std::ranges::find(layoutNames, name);
    if (found == std::end(layoutNames))
        KIV_THROW(InvalidLabel, L"Unrecognized Uncompressed label : '" << name << L"'.");

    // The position in the table is the layout's value, so the table must keep the order of the
    // FRAME_LAYOUT constants.
    const auto layout = static_cast<std::uint8_t>(found - std::begin(layoutNames));
    // These two are refused even if the source already has that layout.
    if (layout == FRAME_LAYOUT_SINGLE_FIELD || layout == FRAME_LAYOUT_SEGMENTED_FRAME)
        KIV_THROW(NotImplemented, L"Conversion to '" << name << L"' is not supported.");
    return layout;
}

// Each field holds half the lines: 1080 becomes 540, and 1081 is refused. A throw can leave
// earlier heights already halved, so the caller must drop the track.
void countFieldLines(PictureTrackInfo& track)
{
    for (const auto& [name, lines] : heights) {
        if (track.*lines % 2 != 0) {
            KIV_THROW(OperationNotAllowed, L"Cannot convert uneven "
                                               << name << L" height rectangle (" << track.*lines
                                               << L") from MIXED_FIELDS to SEPARATE_FIELDS frame layout.");
        }
        track.*lines /= 2;
    }
}

void countFrameLines(PictureTrackInfo& track)
{
    for (const RectangleHeight& height : heights)
        track.*height.lines *= 2;
}

/// Only the two ways of storing both fields convert into each other.
void convertLayout(PictureTrackInfo& track, std::uint8_t layout)
{
    // Equal layouts match no branch and keep their heights. FULL_FRAME to MIXED_FIELDS, or the
    // reverse, throws.
    if (track.m_frameLayout == FRAME_LAYOUT_MIXED_FIELDS && layout == FRAME_LAYOUT_SEPARATE_FIELDS) {
        countFieldLines(track);
    } else if (track.m_frameLayout == FRAME_LAYOUT_SEPARATE_FIELDS && layout == FRAME_LAYOUT_MIXED_FIELDS) {
        countFrameLines(track);
    } else if (track.m_frameLayout != layout) {
        KIV_THROW(NotImplemented, L"Conversion to '" << layoutToString(layout) << L"' from "
                                                     << layoutToString(track.m_frameLayout) << L"'is not supported.");
    }
    track.m_frameLayout = layout;
}

} // namespace

PictureTrackInfo_ptr parseUncompressedLabel(const PictureTrackInfo& source, std::wstring_view label)
{
    const std::vector<std::wstring_view> words = wordsOf(label);
    if (words.empty() || words.size() > 2) {
        KIV_THROW(InvalidLabel, L"Expecting an EncodingLabel with an 'Uncompressed <class>' designation, <class> "
                                L"being optional, with no further extensions.");
    }
    if (words[0] != UNCOMPRESSED_FAMILY)
        KIV_THROW(InvalidLabel, L"Unrecognized EncodingLabel: '" << words[0] << L"'.");

    PictureTrackInfo_ptr target = uncompressedPictureFormat(source);
    // Must precede the layout conversion, which then works on heights without padding: 1088 stored
    // and 1080 sampled lines become 1080, then 540 for separate fields.
    target->m_storedWidth = target->m_sampledWidth;
    target->m_storedHeight = target->m_sampledHeight;
    if (words.size() == 2)
        convertLayout(*target, parseLayout(words[1]));
    return target;
}

std::wstring layoutToString(std::uint8_t frameLayout)
{
    if (frameLayout < std::size(layoutNames))
        return std::wstring(layoutNames[frameLayout]);
    // The unary plus widens the 8-bit value to int, so that it prints as a number and not as a
    // character.
    return KIV_TEXT(L"UNRECOGNIZED FRAME LAYOUT: '" << +frameLayout << L"'");
}

} // namespace Vantrel::ChainProcessing::EncodingInterpreterHelper
