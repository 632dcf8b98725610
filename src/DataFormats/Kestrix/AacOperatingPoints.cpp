/*
 * Asks Kestrix which AAC encodings it offers and keeps them as one sorted list for the rest of the
 * process. The list comes from a depth-first walk: each level asks for the values of one property,
 * fixes one of them in a copy of the query and goes down to the next property, so a full path is
 * one operating point. The walk runs on the first range request, so Kestrix must be started by
 * then. Later requests only search the list.
 */
#include "DataFormats/Kestrix/AacOperatingPoints.h"

#include "DataFormats/Kestrix/KXDataFormatManagerSingleton.h"
#include "Kiv/Assert.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <vector>

namespace Vantrel::Processors {

namespace {

using namespace codecs;

/// The entries of a query in the order in which they are chosen: the choices for one depend on those before it.
struct Choice {
    const char* key;
    std::uint32_t AacOperatingPoint::*value;
};

// A member of the point without a row here would stay 0 in every result.
constexpr Choice choices[] = {
    {"mpeg_version", &AacOperatingPoint::mpegVersion},
    {"channel_count", &AacOperatingPoint::channelCount},
    {"sampling_rate", &AacOperatingPoint::samplingRate},
    {"bitrate", &AacOperatingPoint::bitRate},
};

std::vector<std::uint32_t> parseNumbers(const std::string& text)
{
    std::istringstream asStream(text);
    asStream.imbue(std::locale::classic());
    std::vector<std::uint32_t> numbers;
    // "2 4" gives 2 and 4: reading the last digit reaches the end and stops the loop. Empty text
    // or a trailing blank leaves one more read with nothing to take, which throws.
    while (!asStream.eof()) {
        asStream >> numbers.emplace_back();
        KIV_ENFORCE(!asStream.fail(), InvalidState, L"Cannot parse available choices from Kestrix");
    }
    return numbers;
}

std::vector<std::uint32_t> availableValues(const IKXNode& query, const std::string& key)
{
    const KXDataFormatManagerSingleton& kestrix = KXDataFormatManagerSingleton::instance();
    ConstNIBPtr<IKXNode> answer;
    // The query goes straight through the manager pointer, so a stopped Kestrix becomes an error
    // code first and takes the same throwing path.
    const UzoResult result =
        kestrix.isNull() ? UzoResult_NullPointer : kestrix.queryEncodeChoices(AAC_PRESET, query, answer);
    if (result < 0) {
        KIV_THROW(InvalidState, L"Call to `KXDataFormatManagerSingleton::instance ().forgeEncodeOP "
                                L"(AAC_PRESET.m_preset, query, asNode.outArg (), nullptr)` failed (Error returned: 0x"
                                    << std::hex << static_cast<std::uint32_t>(result) << L")");
    }
    return parseNumbers(kxdict_get_value<kxstring_t>(answer, key));
}

/// Adds every point that completes `point`, whose values so far are those in `query`.
void addPoints(std::set<AacOperatingPoint>& points, AacOperatingPoint point, const NIBPtr<IKXNode>& query,
               std::span<const Choice> open)
{
    if (open.empty()) {
        points.insert(point);
        return;
    }
    const Choice& choice = open.front();
    for (const std::uint32_t value : availableValues(*query, choice.key)) {
        // Each value gets its own copy, because a value set in the shared query would carry over
        // to its siblings.
        const NIBPtr<IKXNode> narrowed = nib_clone(query);
        kxdict_set<std::uint32_t>(narrowed, choice.key, value);
        point.*choice.value = value;
        addPoints(points, point, narrowed, open.subspan(1));
    }
}

std::vector<AacOperatingPoint> queryAllPoints()
{
    std::set<AacOperatingPoint> points;
    addPoints(points, {}, kxnode(), choices);
    return {points.begin(), points.end()};
}

} // namespace

std::uint32_t kxAacMpegVersion(SoundTrackInfo::SoundEssenceEncoding encoding)
{
    switch (encoding) {
    case SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_MPEG2_AAC_LC: return 2;
    case SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_MPEG4_AAC_LC: return 4;
    default:
        KIV_THROW(NotImplemented,
                  L"AAC sound essence encoding " << static_cast<std::int32_t>(encoding) << L" isn't supported");
    }
}

std::span<const AacOperatingPoint> aacOperatingPointsRange(const AacOperatingPoint& low, const AacOperatingPoint& high)
{
    static const std::vector<AacOperatingPoint> all = queryAllPoints();
    // Both ends use the lower bound, which leaves `high` itself out: {4, 2, 48000, 0} to {4, 2,
    // 48001, 0} gives every bit rate for that version, channel count and 48000. The second search
    // starts at `first`, so a `high` below `low` gives an empty range.
    const auto first = std::lower_bound(all.begin(), all.end(), low);
    return {first, std::lower_bound(first, all.end(), high)};
}

} // namespace Vantrel::Processors
