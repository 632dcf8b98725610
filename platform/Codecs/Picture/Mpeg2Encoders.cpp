#include "platform/Codecs/Engine/StartCodes.h"
#include "platform/Codecs/Picture/LibavPictures.h"

#include <algorithm>

namespace codecs {
namespace {

/// The rate control and the intra table of both families.
std::string broadcastCoding(unsigned threads)
{
    // Coding a picture in one piece, libavcodec has no room for the stuffing of a plain one at a constant rate.
    return "intra_vlc=1;qmin=1;qmax=28;lmin=118;slices=" + std::to_string(std::clamp(threads, 2u, 16u));
}

/// D-10 decks take the non-linear scale, which ends at 28, and ten bits of intra DC. Long-GOP pictures keep the linear
/// scale and eight bits: at the same rate, on noisy moving pictures, the two cost 0.2 dB of PSNR together.
constexpr const char* d10Quantisers = ";non_linear_quant=1;dc=2";

/// Of ISO/IEC 13818-2, as libavcodec numbers them.
enum Level { highLevelOf422 = 2, highLevel = 4, mainLevelOf422 = 5, high1440Level = 6 };

/// SMPTE ST 356: I pictures of one size, each with its own sequence and GOP header.
class D10Encoder final : public LibavPictureEncoder {
public:
    D10Encoder(const CodedPictureFormat& format, unsigned threads)
        : LibavPictureEncoder(LibavCodec::Mpeg2, format, threads), m_frameSize(format.bytesPerFrame()),
          m_timecodeRate(format.roundedRate())
    {
        // At 29.97 the nominal rate is no whole number of bytes a frame, and would be rounded up.
        const int frameBits = static_cast<int>(m_frameSize * 8);
        AVCodecContext& settings = context();
        settings.bit_rate = std::int64_t{frameBits} * format.rate.numerator() / format.rate.denominator();
        settings.rc_min_rate = settings.rc_max_rate = settings.bit_rate;
        settings.rc_buffer_size = settings.rc_initial_buffer_occupancy = frameBits;
        settings.rc_max_available_vbv_use = settings.rc_min_vbv_overflow_use = 1;
        settings.gop_size = 1;
        settings.max_b_frames = 0;
        settings.profile = FF_PROFILE_MPEG2_422;
        settings.level = mainLevelOf422;
        settings.flags |= AV_CODEC_FLAG_LOW_DELAY;
        setDisplayAspectRatio({4, 3});
        open(broadcastCoding(threads) + d10Quantisers + ";ps=1");
    }

private:
    void prepare(AVFrame&, std::uint64_t index) override { m_index = index; }

    void emit(Bytes packet, UnitOutput& output) override
    {
        const MutableBytes unit = output.allocateCopy(withoutTrailingZeros(packet), m_frameSize);
        setTimecode(unit);
        output.commit(m_frameSize);
    }

    /// The library counts only the pictures that this instance has seen.
    void setTimecode(MutableBytes unit) const
    {
        constexpr std::uint8_t groupStartCode = 0xB8;
        Bytes rest = afterStartCode(unit);
        while (!rest.empty() && rest[0] != groupStartCode)
            rest = afterStartCode(rest);
        if (rest.size() < 5)
            throw CodecError("The encoder wrote no GOP header.");

        constexpr std::uint64_t marker = 1 << 19;
        constexpr std::uint64_t closedGop = 1 << 6;
        const std::uint64_t seconds = m_index / m_timecodeRate;
        const std::uint64_t header = seconds / 3600 % 24 << 26 | seconds / 60 % 60 << 20 | marker | seconds % 60 << 13 |
                                     m_index % m_timecodeRate << 7 | closedGop;
        const std::size_t at = unit.size() - rest.size() + 1;
        for (std::size_t i = 0; i < 4; ++i)
            unit[at + i] = static_cast<std::uint8_t>(header >> (24 - 8 * i));
    }

    const std::size_t m_frameSize;
    const unsigned m_timecodeRate;
    std::uint64_t m_index = 0;
};

} // namespace

PictureEncoder_ptr createD10Encoder(const CodedPictureFormat& format, unsigned threads)
{
    return std::make_unique<D10Encoder>(format, threads);
}

PictureEncoder_ptr createMpeg2Encoder(const CodedPictureFormat& format, unsigned threads)
{
    const bool is422 = format.sampling.vertical == 1;
    const bool constantRate = format.variant == Variant::ConstantRate;
    auto encoder = std::make_unique<LibavPictureEncoder>(LibavCodec::Mpeg2, format, threads);
    AVCodecContext& settings = encoder->context();
    settings.profile = is422 ? FF_PROFILE_MPEG2_422 : FF_PROFILE_MPEG2_MAIN;
    settings.level = is422 ? highLevelOf422 : constantRate ? high1440Level : highLevel;
    settings.rc_buffer_size = is422 ? 17'825'792 : constantRate ? 7'340'032 : 9'781'248;
    settings.rc_max_rate = format.bitRate;
    settings.rc_min_rate = constantRate ? format.bitRate : 0;
    settings.gop_size = static_cast<int>(format.gopLength());
    settings.max_b_frames = 2;
    if (format.hasTwoFields())
        settings.flags |= AV_CODEC_FLAG_INTERLACED_ME;
    encoder->setDisplayAspectRatio({16, 9});
    encoder->open(broadcastCoding(threads) + ";sc_threshold=1000000000");
    return encoder;
}

} // namespace codecs
