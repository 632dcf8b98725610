/*
 * Fills a map from format labels to groups, each pairing lookup keys with the presets that encode
 * what they match. A key compares a track's channels, sample bits, sampling rate and bit rate, and
 * the preset then writes the encode query from the same track. The MPEG-1 groups come from fixed
 * tables that name a preset in each row, while the AAC groups come from the operating points and
 * use one kind of preset. Keys and queries hold bit rates in bits per second but tracks in
 * thousands of them, and `bitRateOf` bridges the two.
 */
#include "DataFormats/Kestrix/SoundPresets.h"

#include "DataFormats/Kestrix/AacOperatingPoints.h"
#include "Kiv/Assert.h"
#include "Utilities/FeatureRegistry.h"

#include <Vantrel/Features.h>

#include <optional>

namespace Vantrel::Processors {

namespace {

using namespace codecs;
using MXF::SDK::Templates::Rational32;
using Group = KXPresetGroupEntry<SoundTrackInfo>;

/// In bits per second.
std::optional<std::uint64_t> bitRateOf(const SoundTrackInfo& track)
{
    // Empty both when the track has no MPEG audio data and when that data leaves the bit rate
    // open.
    if (!track.m_mpegAudioData || !track.m_mpegAudioData->m_mpegAudioBitrate)
        return std::nullopt;
    // Widened before multiplying, so that the product cannot wrap at 32 bits: 128 gives 128000.
    return std::uint64_t{*track.m_mpegAudioData->m_mpegAudioBitrate} * 1000;
}

/// A track may leave anything open but its bit rate, which a key without one does not ask for.
class KXPresetLookupKey final : public AbstractKXPresetLookupKey<SoundTrackInfo> {
public:
    KXPresetLookupKey(std::uint32_t channelsCount, std::uint32_t quantizationBits, std::uint32_t samplingRate,
                      std::uint32_t bitrate)
        : m_channelsCount(channelsCount), m_quantizationBits(quantizationBits),
          m_audioSamplingRate(static_cast<int>(samplingRate)), m_bitrate(bitrate)
    {
    }

    bool matches(const SoundTrackInfo& track) const override
    {
        // The bit rate is compared directly, without `agree`, because an empty optional equals no
        // number. A track with 192 matches a key of 192000, one without a bit rate fails it, and a
        // key of 0 skips the test.
        return agree(m_channelsCount, track.m_channelsCount) && agree(m_quantizationBits, track.m_quantizationBits) &&
               agree(m_audioSamplingRate, track.m_audioSamplingRate) &&
               (m_bitrate == 0 || bitRateOf(track) == m_bitrate);
    }

private:
    std::uint32_t m_channelsCount;
    std::uint32_t m_quantizationBits;
    Rational32 m_audioSamplingRate;
    std::uint32_t m_bitrate;
};

/// For the presets whose key says all but the sampling rate.
class KXAudioPreset : public AbstractKXPreset<SoundTrackInfo> {
public:
    using AbstractKXPreset::AbstractKXPreset;

    NIBPtr<IKXNode> createEncodeProfileQuery(const SoundTrackInfo& track) const override
    {
        NIBPtr<IKXNode> query = kxnode();
        // Only the numerator is sent, which is the full rate when the denominator is 1, as in
        // 48000/1.
        kxdict_set<std::uint32_t>(query, "sampling_rate", track.m_audioSamplingRate.numerator());
        return query;
    }
};

// All AAC entries share one preset name, so the query itself has to carry the version, the
// channels and the bit rate that tell the operating points apart.
class AACPreset final : public KXAudioPreset {
public:
    AACPreset() : KXAudioPreset(AAC_PRESET) {}

    NIBPtr<IKXNode> createEncodeProfileQuery(const SoundTrackInfo& track) const override
    {
        NIBPtr<IKXNode> query = KXAudioPreset::createEncodeProfileQuery(track);
        query->SetString("header_type", "ADTS");
        kxdict_set<std::uint32_t>(query, "mpeg_version", kxAacMpegVersion(track.m_soundEssenceEncoding));
        kxdict_set<std::uint32_t>(query, "channel_count", track.m_channelsCount);

        const std::optional<std::uint64_t> bitrateOpt = bitRateOf(track);
        // A key with a bit rate of 0 also matches a track without one, so the value is tested here
        // before it is read.
        KIV_ENFORCE(bitrateOpt.has_value(), InvalidValue, L"MPEG audio bitrate  is required for encoding");
        kxdict_set<std::uint32_t>(query, "bitrate", *bitrateOpt);
        return query;
    }
};

// The same `key` can stand in two rows, such as "mp2/mono/cbr/64k" for 48 and 44.1 kHz, since the
// preset takes the sampling rate from the track. Channels and bit rate are not sent separately, so
// they must agree with the name.
struct MPEG1Row {
    std::uint32_t channels;
    std::uint32_t samplingRate;
    std::uint32_t bitRate;
    std::string_view key;
};

// Goes into the lookup keys of both MPEG-1 tables, whose rows have no column for it.
constexpr std::uint32_t mpeg1Bits = 16;
constexpr std::uint32_t aacBits[] = {16, 24};

// clang-format off
constexpr MPEG1Row layer2Rows[] = {
    {2, 48'000, 128'000, "mp2/stereo/cbr/128k"},
    {2, 44'100, 128'000, "mp2/stereo/cbr/128k"},
    {2, 48'000, 192'000, "mp2/stereo/cbr/192k"},
    {2, 44'100, 192'000, "mp2/stereo/cbr/192k"},
    {2, 48'000, 256'000, "mp2/stereo/cbr/256k"},
    {2, 44'100, 256'000, "mp2/stereo/cbr/256k"},
    {1, 48'000,  64'000, "mp2/mono/cbr/64k"},
    {1, 48'000,  96'000, "mp2/mono/cbr/96k"},
    {1, 44'100,  64'000, "mp2/mono/cbr/64k"},
    {1, 44'100,  96'000, "mp2/mono/cbr/96k"},
};

// There are no mono rows here, and the two lower sampling rates come with 64000 bits per second
// only.
constexpr MPEG1Row layer3Rows[] = {
    {2, 24'000,  64'000, "mp3/stereo/cbr/64k"},
    {2, 22'050,  64'000, "mp3/stereo/cbr/64k"},
    {2, 48'000, 128'000, "mp3/stereo/cbr/128k"},
    {2, 44'100, 128'000, "mp3/stereo/cbr/128k"},
    {2, 48'000, 192'000, "mp3/stereo/cbr/192k"},
    {2, 44'100, 192'000, "mp3/stereo/cbr/192k"},
    {2, 48'000, 256'000, "mp3/stereo/cbr/256k"},
    {2, 44'100, 256'000, "mp3/stereo/cbr/256k"},
};
// clang-format on

Group mpeg1Group(std::span<const MPEG1Row> rows)
{
    Group group;
    for (const MPEG1Row& row : rows)
        group.push_back(KXPresetLookupKey(row.channels, mpeg1Bits, row.samplingRate, row.bitRate),
                        KXAudioPreset(row.key));
    return group;
}

// The range is bounded by the version and its successor, {2} and {3} for MPEG-2. Each operating
// point gives two entries, one for 16 and one for 24 bits, which differ in their keys but not in
// their presets.
Group aacGroup(std::uint32_t mpegVersion)
{
    Group group;
    for (const AacOperatingPoint& point : aacOperatingPointsRange({mpegVersion}, {mpegVersion + 1})) {
        for (const std::uint32_t bits : aacBits)
            group.push_back(KXPresetLookupKey(point.channelCount, bits, point.samplingRate, point.bitRate),
                            AACPreset());
    }
    return group;
}

} // namespace

void initializeSoundPresets(KXPresetMap<SoundTrackInfo>& presets)
{
    // The toggles are read once, while the map is filled, so a later change does not reach a map
    // that exists already. With a toggle inactive, nothing is stored under its label.
    if (Utilities::isFeatureActive(Utilities::Features::KX_MPEG_1_LAYER_II))
        presets[L"MPEG-1 Layer II"] = mpeg1Group(layer2Rows);
    if (Utilities::isFeatureActive(Utilities::Features::KX_MPEG_1_LAYER_III))
        presets[L"MPEG-1 Layer III"] = mpeg1Group(layer3Rows);
    presets[L"MPEG-2 AAC LC"] = aacGroup(2);
    presets[L"MPEG-4 AAC LC"] = aacGroup(4);
}

} // namespace Vantrel::Processors
