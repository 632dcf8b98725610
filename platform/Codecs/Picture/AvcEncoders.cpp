#include "platform/Codecs/Picture/AvcUnits.h"
#include "platform/Codecs/Picture/LibavPictures.h"

#include <algorithm>

namespace codecs {
namespace {

/// What both encoders set: x264's own frame threads, its speed, and the signalling that is not in the context.
std::string commonOptions(const CodedPictureFormat& format, const std::string& x264Parameters)
{
    constexpr const char* videoFormats[] = {"component", "pal", "ntsc", "secam", "mac", "undef"};
    const int videoFormat = std::clamp<int>(format.color.videoFormat, 0, std::size(videoFormats) - 1);
    const char* fieldOrder = !format.hasTwoFields()                       ? ""
                             : format.scan == Pixels::Scan::TopFieldFirst ? ":tff=1"
                                                                          : ":bff=1";
    return std::string("thread_type=frame;preset=faster;x264-params=force-cfr=1:videoformat=") +
           videoFormats[videoFormat] + fieldOrder + ':' + x264Parameters;
}

std::vector<std::uint8_t> withoutEmulationPrevention(Bytes nal)
{
    std::vector<std::uint8_t> payload;
    for (std::size_t i = 0; i < nal.size(); ++i)
        if (i < 2 || nal[i] != 3 || nal[i - 1] != 0 || nal[i - 2] != 0)
            payload.push_back(nal[i]);
    return payload;
}

void appendWithEmulationPrevention(std::vector<std::uint8_t>& stream, Bytes payload)
{
    unsigned zeros = 0;
    for (const std::uint8_t byte : payload) {
        if (zeros == 2 && byte <= 3) {
            stream.push_back(3);
            zeros = 0;
        }
        stream.push_back(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
}

/// Turns the timing 1001/48000 of a sequence parameter set into 1000/48000.
void retimeTo24(std::vector<std::uint8_t>& sequenceSet)
{
    constexpr std::uint64_t timing = std::uint64_t{1001} << 32 | 48000;
    std::uint64_t window = 0;
    for (std::size_t bit = 0; bit < sequenceSet.size() * 8; ++bit) {
        window = window << 1 | (sequenceSet[bit / 8] >> (7 - bit % 8) & 1);
        if (bit >= 63 && window == timing) {
            const std::size_t lowestBitOfTick = bit - 32;
            sequenceSet[lowestBitOfTick / 8] ^= 0x80 >> lowestBitOfTick % 8;
            return;
        }
    }
    throw CodecError("The encoder wrote no timing information.");
}

/// x264 codes the constrained classes at every rate but 24/1, for which it runs at 24000/1001: the frame sizes of the
/// two are the same.
class AvcIntraEncoder final : public LibavPictureEncoder {
public:
    AvcIntraEncoder(const CodedPictureFormat& format, unsigned threads)
        : LibavPictureEncoder(LibavCodec::Avc, format, threads), m_retimed(format.rate == FrameRate(24)),
          m_padded(format.variant != Variant::XavcVariableSize)
    {
        if (m_retimed) {
            context().framerate = {24000, 1001};
            context().time_base = av_inv_q(context().framerate);
        }
        context().level = levelOf(format);
        context().thread_count = static_cast<int>(frameThreadsFor(threads, format.height));
        const char* flavor = format.variant == Variant::Rp2027 ? "panasonic" : "sony";
        open("avcintra-class=" + std::to_string(format.bitRate / 1'000'000) + ';' +
             commonOptions(format, std::string("rc-lookahead=0:avcintra-flavor=") + flavor));
    }

private:
    /// x264 hands its frames back in order, and the calling thread prepares each picture alone; with one frame thread
    /// per core, cores wait whenever the oldest frame or that preparation is late. Half as many frames again in flight
    /// keep them at work: the number that x264 chooses by itself, with its bound of two rows of macroblocks a thread.
    static unsigned frameThreadsFor(unsigned threads, unsigned height)
    {
        const unsigned twoRowsEach = std::max(1u, (height + 15) / 16 / 2);
        return std::max(threads, std::min(threads + threads / 2, twoRowsEach));
    }

    /// As SMPTE RP 2027 and XAVC have them; x264 would choose the lowest that suffices.
    static int levelOf(const CodedPictureFormat& format)
    {
        const bool highRate = format.roundedRate() > 30;
        if (format.height > 1080)
            return highRate ? 52 : 51;
        if (format.height == 1080 && highRate)
            return 42;
        return format.sampling.vertical == 1 ? 41 : format.height == 1080 ? 40 : 32;
    }

    void emit(Bytes packet, UnitOutput& output) override
    {
        if (!m_padded)
            packet = withoutTrailingZeros(packet);
        if (!m_retimed)
            return output.write(packet);

        const MutableBytes unit = output.allocateCopy(packet, packet.size());
        visitUpToFirstSlice(unit, [unit](NalUnitType type, Bytes nal) {
            if (type == NalUnitType::SequenceParameterSet)
                retimeInPlace(unit.subspan(nal.data() - unit.data()), nal.size());
        });
        output.commit(unit.size());
    }

    /// The set may grow by a byte of emulation prevention, which takes the place of a zero of padding behind it.
    static void retimeInPlace(MutableBytes rest, std::size_t size)
    {
        std::vector<std::uint8_t> payload = withoutEmulationPrevention(rest.first(size));
        retimeTo24(payload);
        std::vector<std::uint8_t> nal;
        appendWithEmulationPrevention(nal, payload);
        const std::size_t room = rest.size() - afterStartCode(rest).size() - 3;
        if (nal.size() > room)
            throw CodecError("The retimed sequence parameter set does not fit its place.");
        std::fill(std::copy(nal.begin(), nal.end(), rest.begin()), rest.begin() + room, 0);
    }

    const bool m_retimed;
    const bool m_padded;
};

class AvcLongGopEncoder final : public LibavPictureEncoder {
public:
    AvcLongGopEncoder(const CodedPictureFormat& format, unsigned threads)
        : LibavPictureEncoder(LibavCodec::Avc, format, threads), m_idrPeriod(format.idrFrequency * format.gopLength())
    {
        const bool baseline = format.variant == Variant::ConstrainedBaseline;
        AVCodecContext& settings = context();
        settings.rc_max_rate = format.bitRate;
        settings.rc_buffer_size = static_cast<int>(format.bitRate);
        settings.gop_size = static_cast<int>(format.gopLength());
        settings.max_b_frames = baseline ? 0 : 2;
        if (format.width >= 1280 && format.height >= 720)
            settings.sample_aspect_ratio = {1, 1};
        open(std::string(baseline ? "profile=baseline;" : "") + "forced-idr=1;" +
             commonOptions(format, "aud=1:nal-hrd=vbr:scenecut=0:b-adapt=0:b-pyramid=none:ref=2:open-gop=" +
                                       std::to_string(m_idrPeriod != 0)));
    }

private:
    void prepare(AVFrame& frame, std::uint64_t index) override
    {
        if (m_idrPeriod != 0 && index % m_idrPeriod == 0)
            frame.pict_type = AV_PICTURE_TYPE_I;
    }

    const unsigned m_idrPeriod;
};

} // namespace

PictureEncoder_ptr createAvcIntraEncoder(const CodedPictureFormat& format, unsigned threads)
{
    return std::make_unique<AvcIntraEncoder>(format, threads);
}

PictureEncoder_ptr createAvcLongGopEncoder(const CodedPictureFormat& format, unsigned threads)
{
    return std::make_unique<AvcLongGopEncoder>(format, threads);
}

} // namespace codecs
