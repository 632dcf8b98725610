/*
 * Translates between sound tracks and Kestrix nodes by means of constant tables. In one direction,
 * the encoding of a track is looked up to give the label for an identify query. In the other, the
 * sample format and channel layout codes are read from two child nodes of an offered format and
 * turned into a PCM version of the compressed track. A code that is absent from its table throws,
 * whereas a listed format without an encoding gives null, so callers have to expect both.
 */
#include "DataFormats/Kestrix/SoundNodes.h"

#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/Media/Labels.h"
#include "Utilities/UzoUtils.h"
#include "platform/Codecs/Kestrix/Keys.h"

#include <Vantrel/Features.h>

namespace Vantrel::Processors {

namespace {

using namespace codecs;
using namespace MXF::SDK::Types::Literals;
using namespace Utilities::EssenceUtilities::Labels;
using enum SoundTrackInfo::SoundEssenceEncoding;
using Encoding = SoundTrackInfo::SoundEssenceEncoding;
namespace Features = Utilities::Features;

// Kestrix knows MPEG-1 audio by other labels than those that are written to files.
constexpr auto CORRECT_MPEG1_LAYER2_SOUND_ESSENCE_CODING = "060e2b34.0401010d.04020202.04010200"_ul;
// Used below for the MPEG-1 Layer III encoding.
constexpr auto MPEG2_LAYER3_SOUND_ESSENCE_CODING = "060e2b34.0401010d.04020202.04020300"_ul;

struct SoundCoding {
    Encoding encoding;
    MXF::SDK::Types::UniversalLabel label;
    // Null means that the coding does not depend on a toggle.
    const wchar_t* requiredFeature = nullptr;
};

// Each encoding has one row, so a row skipped for its toggle has no substitute.
constexpr SoundCoding soundCodings[] = {
    {ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2, CORRECT_MPEG1_LAYER2_SOUND_ESSENCE_CODING,
     Features::KX_MPEG_1_LAYER_II},
    {ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER3, MPEG2_LAYER3_SOUND_ESSENCE_CODING, Features::KX_MPEG_1_LAYER_III},
    {ASSETINFO_SOUNDESSENCEENCODING_MPEG2_AAC_LC, MPEG2_AAC_LC_SOUND_ESSENCE_CODING},
    {ASSETINFO_SOUNDESSENCEENCODING_MPEG2_AAC_LC_SBR, MPEG2_AAC_LC_SBR_SOUND_ESSENCE_CODING},
    {ASSETINFO_SOUNDESSENCEENCODING_MPEG4_AAC_LC, MPEG4_AAC_LC_SOUND_ESSENCE_CODING},
    {ASSETINFO_SOUNDESSENCEENCODING_MPEG4_AAC_LC_SBR, MPEG4_AAC_LC_SBR_SOUND_ESSENCE_CODING},
};

// `bits` is the size of one sample, which becomes the quantization of the PCM track.
struct SampleFormat {
    std::uint32_t code;
    std::uint32_t bits;
    Encoding encoding = ASSETINFO_SOUNDESSENCEENCODING_UNKNOWN; ///< The library has none for planar or unsigned ones.
};

// The last letter is "i" for interleaved and "p" for planar, as a capital for big-endian.
// clang-format off
constexpr SampleFormat sampleFormats[] = {
    {fourcc("s08i"),  8, ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED},
    {fourcc("s16i"), 16, ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED},
    {fourcc("s24i"), 24, ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED},
    {fourcc("s32i"), 32, ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED},
    {fourcc("s16I"), 16, ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_AIFF},
    {fourcc("s24I"), 24, ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_AIFF},
    {fourcc("s32I"), 32, ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_AIFF},
    {fourcc("f32i"), 32, ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_LE},
    {fourcc("f64i"), 64, ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_LE},
    {fourcc("f32I"), 32, ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_BE},
    {fourcc("f64I"), 64, ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_BE},

    {fourcc("s08p"),  8}, {fourcc("u08i"),  8}, {fourcc("u08p"),  8},
    {fourcc("s16p"), 16}, {fourcc("s16P"), 16},
    {fourcc("s24p"), 24}, {fourcc("s24P"), 24},
    {fourcc("s32p"), 32}, {fourcc("s32P"), 32},
    {fourcc("f32p"), 32}, {fourcc("f32P"), 32},
    {fourcc("f64p"), 64}, {fourcc("f64P"), 64},
};
// clang-format on

struct ChannelLayout {
    std::uint32_t code;
    std::uint32_t channels;
};

// Only the number of channels is kept. "51pt" and "51st" both give 6, so the order of the channels
// cannot be told from the result.
constexpr ChannelLayout channelLayouts[] = {
    {fourcc("mono"), 1}, {fourcc("stro"), 2}, {fourcc("51pt"), 6},
    {fourcc("51st"), 6}, {fourcc("71pt"), 8}, {fourcc("71st"), 8},
};

// Returns a reference into the table itself, so the table must outlive the result. The tables
// above have static storage and meet this.
template <class Row, std::size_t count>
const Row& rowOfCode(const Row (&table)[count], std::uint32_t code, const wchar_t* kind)
{
    for (const Row& row : table) {
        if (row.code == code)
            return row;
    }
    // The message shows the code as a signed decimal number, not as its four letters.
    KIV_THROW(NotImplemented,
              L"Given " << kind << L" fourcc code is not implemented: " << static_cast<std::int32_t>(code) << L".");
}

const SampleFormat& sampleFormatOf(const ConstNIBPtr<IKXNode>& lpcmNode)
{
    // Tested before the value is read, so that a missing field and an unknown code raise different
    // exceptions.
    KIV_ENFORCE(lpcmNode->HasField(lpcm_sample_format), InvalidElement,
                L"NIB uncompressed linear pcm node doesn't contain sample format field.");
    return rowOfCode(sampleFormats, kxnode_get_value<kxfourcc_t>(lpcmNode, lpcm_sample_format), L"sampleFormat");
}

std::uint32_t channelCountOf(const ConstNIBPtr<IKXNode>& acfgNode)
{
    KIV_ENFORCE(acfgNode->HasField(acfg_channel_layout), InvalidElement,
                L"NIB uncompressed audio config node doesn't contain channel layout field.");
    const std::uint32_t code = kxnode_get_value<kxfourcc_t>(acfgNode, acfg_channel_layout);
    return rowOfCode(channelLayouts, code, L"channel layout").channels;
}

} // namespace

NIBPtr<IKXNode> createSoundIdentifyQuery(const SoundTrackInfo& track)
{
    for (const auto& [encoding, label, requiredFeature] : soundCodings) {
        // While its toggle is inactive, a matching row is passed over and the loop runs out. An
        // MPEG-1 Layer II track then gets null, just like a track whose encoding is not listed.
        if (encoding != track.m_soundEssenceEncoding ||
            (requiredFeature && !Utilities::isFeatureActive(requiredFeature)))
            continue;
        NIBPtr<IKXNode> query = kxnode();
        query->SetString("ContainerType", "MXFAudio");
        kxdict_set<_uzoUID>(query, "SoundEssenceCoding", Utilities::toUzoUid(label));
        kxdict_set<std::uint32_t>(query, "ChannelCount", track.m_channelsCount);
        return query;
    }
    return nullptr;
}

SoundTrackInfo_ptr createUncompressedSoundTrack(const IKXNode& format, const SoundTrackInfo& track)
{
    const ConstNIBPtr<IKXNode> lpcmNode = format.FindChild(node_linear_pcm);
    const ConstNIBPtr<IKXNode> acfgNode = format.FindChild(node_audio_config);
    // A missing node only means that this format is of no use here and gives null. A node that is
    // present but lacks its field throws in the lookups below.
    if (!lpcmNode || !acfgNode)
        return nullptr;
    const SampleFormat& samples = sampleFormatOf(lpcmNode);
    const std::uint32_t channels = channelCountOf(acfgNode);
    // Planar and unsigned formats end here: "s16p" is found, with 16 bits, but has no encoding.
    // The channel layout has been looked up by then, so an unknown layout throws even for these.
    if (samples.encoding == ASSETINFO_SOUNDESSENCEENCODING_UNKNOWN)
        return nullptr;

    // Starting from a clone carries over whatever is not set below. The fields that describe the
    // compressed coding must therefore be replaced one by one.
    SoundTrackInfo_ptr pcm = track.clone();
    pcm->m_soundEssenceEncoding = samples.encoding;
    pcm->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382;
    pcm->m_quantizationBits = samples.bits;
    pcm->m_channelsCount = channels;
    // The sample rate of the compressed track counts its frames.
    pcm->m_sampleRate = track.m_audioSamplingRate;
    // Takes the same rate, channels and bits as the fields above, so that both descriptions agree:
    // "s24i" with "stro" gives 24 bits and 2 channels in each.
    pcm->m_waveData = SoundTrackInfoHandler::constructWaveData(track.m_audioSamplingRate, channels, samples.bits);
    // This data, the bit rate included, describes the compressed stream and would be wrong for
    // PCM.
    pcm->m_mpegAudioData.reset();
    // Comes last, so that it works on the finished description.
    SoundTrackInfoHandler::fix(*pcm, /*checkOnly=*/false);
    return pcm;
}

} // namespace Vantrel::Processors
