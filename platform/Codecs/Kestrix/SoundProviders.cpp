#include "platform/Codecs/Kestrix/CodingLabel.h"
#include "platform/Codecs/Kestrix/Providers.h"
#include "platform/Codecs/Sound/SoundCoding.h"

#include <algorithm>

namespace codecs {
namespace {

struct SoundCoding {
    std::string_view item;
    SoundCodec codec;
};

constexpr SoundCoding soundCodings[] = {
    {"\x04\x02\x02\x02\x04\x01\x02", SoundCodec::Layer2}, {"\x04\x02\x02\x02\x04\x01\x03", SoundCodec::Layer3},
    {"\x04\x02\x02\x02\x04\x02\x03", SoundCodec::Layer3}, {"\x04\x02\x02\x02\x04\x03\x01", SoundCodec::Aac},
    {"\x04\x02\x02\x02\x04\x03\x02", SoundCodec::Aac},    {"\x04\x02\x02\x02\x04\x04\x01", SoundCodec::Aac},
    {"\x04\x02\x02\x02\x04\x04\x02", SoundCodec::Aac},
};

struct MpegPreset {
    std::string_view key;
    SoundCodec codec;
    unsigned channels;
    unsigned bitRate;
    std::array<unsigned, 2> samplingRates{44100, 48000};
};

constexpr MpegPreset mpegPresets[] = {
    {"mp2/mono/cbr/64k", SoundCodec::Layer2, 1, 64'000},
    {"mp2/mono/cbr/96k", SoundCodec::Layer2, 1, 96'000},
    {"mp2/stereo/cbr/128k", SoundCodec::Layer2, 2, 128'000},
    {"mp2/stereo/cbr/192k", SoundCodec::Layer2, 2, 192'000},
    {"mp2/stereo/cbr/256k", SoundCodec::Layer2, 2, 256'000},
    {"mp3/stereo/cbr/64k", SoundCodec::Layer3, 2, 64'000, {22050, 24000}},
    {"mp3/stereo/cbr/128k", SoundCodec::Layer3, 2, 128'000},
    {"mp3/stereo/cbr/192k", SoundCodec::Layer3, 2, 192'000},
    {"mp3/stereo/cbr/256k", SoundCodec::Layer3, 2, 256'000},
};

constexpr std::pair<unsigned, std::uint32_t> channelLayouts[] = {
    {1, fourcc("mono")}, {2, fourcc("stro")}, {6, fourcc("51pt")}, {8, fourcc("71pt")}};

/// Decoders offer them all, the Layer II encoder the first, and the other encoders the first two.
constexpr std::pair<PcmType, std::uint32_t> sampleFormats[] = {{PcmType::Int16, fourcc("s16i")},
                                                               {PcmType::Int24, fourcc("s24i")},
                                                               {PcmType::Int32, fourcc("s32i")},
                                                               {PcmType::Float, fourcc("f32i")}};

constexpr unsigned aacBitRatesPerChannel[] = {32'000, 48'000,  56'000,  64'000,  80'000,
                                              96'000, 112'000, 128'000, 160'000, 192'000};
/// A frame of 1024 samples may have 6144 bits for each channel.
constexpr unsigned maxAacBitsPerSample = 6;

/// In the order in which they are chosen; what is possible for one depends on those before it.
const std::string aacKeys[] = {"mpeg_version", "channel_count", "sampling_rate", "bitrate"};

std::vector<unsigned> aacValues(const std::string& key, const IKXNode& query)
{
    std::vector<unsigned> values;
    if (key == "mpeg_version") {
        values = {2, 4};
    } else if (key == "channel_count") {
        for (const auto& [channels, layout] : channelLayouts)
            values.push_back(channels);
    } else if (key == "sampling_rate") {
        for (const AacRate& rate : aacRates)
            values.push_back(rate.hertz);
    } else {
        for (const unsigned perChannel : aacBitRatesPerChannel)
            if (perChannel <= maxAacBitsPerSample * required<std::uint32_t>(query, "sampling_rate"))
                values.push_back(perChannel * required<std::uint32_t>(query, "channel_count"));
    }
    return values;
}

unsigned chosenAacValue(const std::string& key, const IKXNode& query)
{
    const auto value = required<std::uint32_t>(query, key);
    const std::vector<unsigned> possible = aacValues(key, query);
    if (std::find(possible.begin(), possible.end(), value) == possible.end())
        throw CodecError("AAC is not encoded with a " + key + " of " + std::to_string(value) + '.');
    return value;
}

CodedSoundFormat formatToEncode(const IKXNode& target)
{
    const auto preset = required<kxstring_t>(target, presetEntry);
    if (preset == "aac") {
        if (target.Find<kxstring_t>("header_type") != "ADTS")
            throw CodecError("AAC is encoded with ADTS headers only.");
        return {SoundCodec::Aac, chosenAacValue("channel_count", target), chosenAacValue("sampling_rate", target),
                chosenAacValue("bitrate", target), chosenAacValue("mpeg_version", target)};
    }
    const auto rate = required<std::uint32_t>(target, "sampling_rate");
    for (const MpegPreset& row : mpegPresets)
        if (row.key == preset && (rate == row.samplingRates[0] || rate == row.samplingRates[1]))
            return {row.codec, row.channels, rate, row.bitRate};
    throw CodecError("There is no preset " + preset + " for " + std::to_string(rate) + " Hz.");
}

CodedSoundFormat formatToDecode(const IKXNode& source)
{
    return {rowOfCodingLabel(soundCodings, source, "SoundEssenceCoding").codec,
            required<std::uint32_t>(source, "ChannelCount")};
}

KXNodeList offerPcm(const CodedSoundFormat& format, std::size_t typeCount)
{
    const auto layout = std::find_if(std::begin(channelLayouts), std::end(channelLayouts),
                                     [&format](const auto& row) { return row.first == format.channels; });
    if (layout == std::end(channelLayouts) || (format.codec != SoundCodec::Aac && format.channels > 2))
        throw CodecError("There is no layout of " + std::to_string(format.channels) + " channels.");

    KXNodeList offers;
    for (const auto& [type, code] : std::span(sampleFormats).first(typeCount)) {
        const NIBPtr<IKXNode> node = kxnode(node_media_format);
        node->AddChild(node_linear_pcm)->SetField(lpcm_sample_format, kxfourcc_t{code});
        node->AddChild(node_audio_config)->SetField(acfg_channel_layout, kxfourcc_t{layout->second});
        offers.emplace_back(node);
    }
    return offers;
}

PcmType pcmTypeOf(const IKXNode& node)
{
    const std::uint32_t wanted = required<kxfourcc_t>(*requiredChild(node, node_linear_pcm), lpcm_sample_format);
    for (const auto& [type, code] : sampleFormats)
        if (code == wanted)
            return type;
    throw CodecError("The sample format " + fourccText(wanted) + " is not supported.");
}

KXNodeList offerDecoded(const IKXNode& source, const IKXNode*)
{
    return offerPcm(formatToDecode(source), std::size(sampleFormats));
}

KXNodeList offerToEncode(const IKXNode& target, const IKXNode*)
{
    const CodedSoundFormat format = formatToEncode(target);
    return offerPcm(format, format.codec == SoundCodec::Layer2 ? 1 : 2);
}

TransformPlan planDecoding(const IKXNode*, const IKXNode& source, const IKXNode& target)
{
    return planSoundDecoding(formatToDecode(source), pcmTypeOf(target));
}

TransformPlan planEncoding(const IKXNode*, const IKXNode& source, const IKXNode& target)
{
    return planSoundEncoding(pcmTypeOf(source), formatToEncode(target));
}

} // namespace

const ProviderFunctions soundDecoder{uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4B53"), false, offerDecoded, planDecoding};
const ProviderFunctions soundEncoder{uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4B54"), true, offerToEncode, planEncoding};

bool isSoundPreset(std::string_view preset)
{
    return preset == "aac" || preset.starts_with("mp2/") || preset.starts_with("mp3/");
}

NIBPtr<IKXNode> aacChoices(const IKXNode& query)
{
    NIBPtr<IKXNode> choices = kxnode();
    for (const std::string& key : aacKeys) {
        if (query.Entries().contains(key)) {
            chosenAacValue(key, query);
            continue;
        }
        std::string text;
        for (const unsigned value : aacValues(key, query))
            text += (text.empty() ? "" : " ") + std::to_string(value);
        choices->SetString(key, text);
        break;
    }
    return choices;
}

} // namespace codecs
