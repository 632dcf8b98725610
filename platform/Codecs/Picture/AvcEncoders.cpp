#include "platform/Codecs/Picture/AvcUnits.h"
#include "platform/Codecs/Picture/LibavPictures.h"
#include "platform/MXF/DataIO/ByteCoders.h"
#include "platform/MXF/Essence/AVC/SliceHeader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>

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

namespace AVC = MXF::SDK::Essence::MPEG::AVC;

/// Gives the IDR slices of an edit unit the idr_pic_id of its place in the stream. x264 numbers the pictures of the
/// constrained classes 5, 3, 4, 5 and so on: neighbours differ, as H.264 has consecutive IDR pictures do, and every
/// code has five bits, so a frame keeps its size. Several encoders that share a stream each count only their own.
class IdrNumbering {
public:
    static std::uint16_t idOf(std::uint64_t index)
    {
        constexpr std::uint16_t cycle[] = {5, 3, 4};
        return cycle[index % std::size(cycle)];
    }

    void renumber(MutableBytes unit, std::uint16_t id)
    {
        for (std::size_t at = nextNal(unit, 0); at < unit.size(); at = nextNal(unit, at)) {
            const NalUnitHeader header = NalUnitHeader::fromByte(unit[at]);
            const Bytes nal = untilStartCode(Bytes(unit).subspan(at));
            if (header.nal_unit_type == NalUnitType::SequenceParameterSet)
                learnSequenceSet(nal);
            else if (header.nal_unit_type == NalUnitType::PictureParameterSet)
                learnPictureSet(nal);
            else if (header.isIDR())
                renumberSlice(unit.subspan(at, nal.size()), header, id);
        }
    }

private:
    /// A slice header, with the longest codes that an intra slice can have, fits in far fewer bytes.
    static constexpr std::size_t sliceHeaderBytes = 64;

    static std::size_t nextNal(Bytes unit, std::size_t from)
    {
        const Bytes rest = afterStartCode(unit.subspan(from));
        return rest.empty() ? unit.size() : unit.size() - rest.size();
    }

    static AVC::AVCBitSliceReader readerOf(Bytes nal, std::size_t size)
    {
        return AVC::AVCBitSliceReader(MXF::SDK::DataIO::Slice::copyOf(nal.subspan(1, std::min(size, nal.size() - 1))));
    }

    void learnSequenceSet(Bytes nal)
    {
        auto reader = readerOf(nal, nal.size());
        auto set = std::make_shared<AVC::SequenceParameterSet>(AVC::SequenceParameterSet::load(reader));
        m_sequenceSets[set->seq_parameter_set_id] = std::move(set);
    }

    void learnPictureSet(Bytes nal)
    {
        auto reader = readerOf(nal, nal.size());
        auto set = std::make_shared<AVC::PictureParameterSet>(AVC::PictureParameterSet::load(reader));
        m_pictureSets[set->pic_parameter_set_id] = std::move(set);
    }

    void renumberSlice(MutableBytes nal, const NalUnitHeader& header, std::uint16_t id)
    {
        auto reader = readerOf(nal, sliceHeaderBytes);
        const AVC::SliceHeader slice = AVC::SliceHeader::load(reader, header, m_sequenceSets, m_pictureSets);
        if (expGolombLength(id) != expGolombLength(slice.idr_pic_id))
            throw CodecError("The encoder gave an idr_pic_id of " + std::to_string(slice.idr_pic_id) +
                             ", whose code differs in length from that of " + std::to_string(id) + '.');
        if (slice.idr_pic_id == id)
            return;
        const std::size_t byte = 1 + slice.idrPicIdPosition.byteOffset;
        const unsigned bit = slice.idrPicIdPosition.bitOffset;
        // Not in x264's slices: before the code no more than 15 zero bits follow a one, and few after it.
        if (!patchInPlace(nal, byte, bit, id))
            throw CodecError("The idr_pic_id of a slice cannot be changed where it stands.");
    }

    static unsigned expGolombLength(std::uint32_t value) { return 2 * std::bit_width(value + 1) - 1; }

    /// The new code can take the place of the old within the stored bytes unless two zero bytes stand near it, before
    /// or after: an emulation-prevention byte might then have to come or go.
    static bool patchInPlace(MutableBytes nal, std::size_t byte, unsigned bit, std::uint16_t id)
    {
        const std::size_t first = byte < 2 ? 0 : byte - 2;
        const std::size_t last = std::min(nal.size() - 1, byte + (bit + expGolombLength(id) - 1) / 8 + 1);
        std::uint8_t window[16];
        const std::size_t size = last + 1 - first;
        if (size > std::size(window))
            return false;
        const auto hasZeroPair = [&] { return std::search_n(window, window + size, 2, 0) != window + size; };
        std::copy_n(nal.begin() + first, size, window);
        if (hasZeroPair())
            return false;
        MXF::SDK::ByteCoders::encodeExpGolomb(window + (byte - first), size - (byte - first), id, bit);
        if (hasZeroPair())
            return false;
        std::copy_n(window, size, nal.begin() + first);
        return true;
    }

    AVC::SequenceParameterSetMap m_sequenceSets;
    AVC::PictureParameterSetMap m_pictureSets;
};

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
        const char* flavor = format.variant == Variant::Rp2027 ? "panasonic" : "sony";
        // With frame threads x264 decides each frame's type a frame ahead on a thread of its own, which holds memory;
        // every picture of these classes is an IDR picture, so the lanes do without it.
        open("avcintra-class=" + std::to_string(format.bitRate / 1'000'000) + ';' +
             commonOptions(format, std::string("sync-lookahead=0:rc-lookahead=0:avcintra-flavor=") + flavor));
    }

private:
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

    void prepare(AVFrame&, std::uint64_t index) override { m_waiting.push_back(index); }

    void emit(Bytes packet, UnitOutput& output) override
    {
        if (m_waiting.empty())
            throw CodecError("The encoder gave more pictures than it was given.");
        const std::uint64_t index = m_waiting.front();
        m_waiting.pop_front();

        const MutableBytes unit = output.allocateCopy(packet, packet.size());
        if (m_retimed)
            visitUpToFirstSlice(unit, [unit](NalUnitType type, Bytes nal) {
                if (type == NalUnitType::SequenceParameterSet)
                    retimeInPlace(unit.subspan(nal.data() - unit.data()), nal.size());
            });
        m_numbering.renumber(unit, IdrNumbering::idOf(index));
        output.commit(m_padded ? unit.size() : withoutTrailingZeros(unit).size());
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
    std::deque<std::uint64_t> m_waiting; ///< The places in the stream of the pictures that x264 holds.
    IdrNumbering m_numbering;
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
