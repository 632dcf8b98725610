/*
 * Decodes and encodes AAC and MPEG audio through libavcodec, between a stream of coded frames and
 * interleaved PCM. Units need not match the codec's frames: both transforms append each unit to a
 * buffer, use up the whole frames in it and keep the rest for the next unit. Units must therefore
 * arrive in order at the same object, and drain must follow the last one to deal with what is
 * left. The decoder finds frames by their headers; the encoder cuts by a fixed number of samples
 * and puts an ADTS header in front of each AAC packet.
 */
#include "platform/Codecs/Sound/SoundCoding.h"

#include "platform/Codecs/Engine/Libav.h"
#include "platform/Codecs/Sound/Pcm.h"
#include "platform/MXF/Essence/Sound/AACEssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/ESAudioEssenceAnalyzer.h"

#include <algorithm>
#include <vector>

namespace codecs {
namespace {

namespace MPEG = MXF::SDK::GenericContainer::MPEG;
static_assert(soundHeaderSize == MPEG::AudioFrameAnalyzer::headerSize);

std::optional<MPEG::AudioFrameAnalyzer::FrameHeader> frameHeader(SoundCodec codec, Bytes bytes)
{
    // The analyzers get at least a whole header. Fewer bytes count as no header.
    if (bytes.size() < soundHeaderSize)
        return std::nullopt;
    return codec == SoundCodec::Aac ? MPEG::AAC::AACEssenceAnalyzer::frameHeader(bytes)
                                    : MPEG::ESAudio::ESAudioEssenceAnalyzer::frameHeader(bytes);
}

LibavCodec libavCodecOf(SoundCodec codec)
{
    return codec == SoundCodec::Aac      ? LibavCodec::Aac
           : codec == SoundCodec::Layer2 ? LibavCodec::Layer2
                                         : LibavCodec::Layer3;
}

class SoundDecoder final : public Transform {
public:
    SoundDecoder(const CodedSoundFormat& format, PcmType type)
        : m_format(format), m_type(type), m_session(libavCodecOf(format.codec), LibavSession::Role::Decoder)
    {
        m_session.open();
    }

    void process(Bytes unit, std::uint64_t, UnitOutput& output) override
    {
        // The start of a frame may have come with an earlier unit, so the new bytes are joined to
        // what was left.
        m_coded.insert(m_coded.end(), unit.begin(), unit.end());
        m_pcm.clear();
        // This views m_coded, which must not change until the loop is done. The erase after it
        // leaves just the bytes of an unfinished frame.
        Bytes rest = m_coded;
        for (Bytes frame; !(frame = takeFrame(rest)).empty();)
            m_session.decode(&m_session.packetOf(frame), [this](const AVFrame& decoded) { append(decoded); });
        m_coded.erase(m_coded.begin(), m_coded.end() - static_cast<std::ptrdiff_t>(rest.size()));
        // A unit that completes no frame, or for which the decoder returns no sound yet, writes
        // nothing.
        if (!m_pcm.empty())
            output.write(m_pcm);
    }

    void drain(UnitOutput&) override
    {
        // Zeros at the end do not count, since takeFrame has already skipped them. What remains is
        // a frame or header that was cut off.
        if (!m_coded.empty())
            throw CodecError("The sound ends within a coded frame.");
    }

private:
    /// The next whole frame, or none. Writers of constant-size units put zeros between frames.
    Bytes takeFrame(Bytes& rest)
    {
        // Skipping zeros cannot eat into a frame, because a frame starts with its sync word, whose
        // first byte is 0xFF.
        rest = {std::find_if(rest.begin(), rest.end(), [](std::uint8_t byte) { return byte != 0; }), rest.end()};
        if (rest.size() < soundHeaderSize)
            return {};
        const auto header = frameHeader(m_format.codec, rest);
        if (!header)
            throw CodecError("No frame of sound starts where one is due.");
        // This must precede the size check below. A damaged header that claims too many bytes
        // would otherwise just look like a frame still waiting for its end.
        checkContinuity(*header);
        if (header->size > rest.size())
            return {};
        // Moves rest behind the frame and returns the frame, which is the beginning of the old
        // rest.
        return std::exchange(rest, rest.subspan(header->size)).first(header->size);
    }

    /// A damaged header can claim a frame so much longer that it swallows the next one whole. A stream keeps its
    /// coding, rate and channels, and Layer II, which is coded at a constant rate, its bit rate too; a header that
    /// does not is damage, and no frame is lost without an error.
    void checkContinuity(const MPEG::AudioFrameAnalyzer::FrameHeader& header)
    {
        if (!m_firstHeader) {
            m_firstHeader = header;
            return;
        }
        const auto& first = *m_firstHeader;
        if (header.coding != first.coding || header.samplingRate != first.samplingRate ||
            header.channels != first.channels ||
            (m_format.codec == SoundCodec::Layer2 && header.kilobitsPerSecond != first.kilobitsPerSecond))
            throw CodecError("A frame of sound differs from the first in its coding, rate or channels.");
    }

    void append(const AVFrame& frame)
    {
        // Mono HE-AAC comes out twice, because it might yet turn out to be parametric stereo.
        const auto channels = static_cast<unsigned>(frame.ch_layout.nb_channels);
        const bool doubledMono = m_format.codec == SoundCodec::Aac && m_format.channels == 1 && channels == 2 &&
                                 m_session.context().profile != FF_PROFILE_AAC_LOW;
        // Planar floats are required because the loop below reads each channel from its own plane.
        // For doubled mono the loop runs once, so the second copy is dropped.
        if (frame.format != AV_SAMPLE_FMT_FLTP || (channels != m_format.channels && !doubledMono))
            throw CodecError("The sound has " + std::to_string(channels) + " channels where " +
                             std::to_string(m_format.channels) + " are described.");

        const std::size_t start = m_pcm.size();
        const std::size_t stride = bytesPerSample(m_type) * m_format.channels;
        // Room is made for the whole frame first; then each channel fills its own places. With
        // 24-bit stereo the stride is 6, and the second channel starts at byte 3.
        m_pcm.resize(start + stride * frame.nb_samples);
        for (unsigned channel = 0; channel < m_format.channels; ++channel)
            writeChannel(m_type, reinterpret_cast<const float*>(frame.extended_data[channel]),
                         m_pcm.data() + start + channel * bytesPerSample(m_type), stride, frame.nb_samples);
    }

    const CodedSoundFormat m_format;
    const PcmType m_type;
    LibavSession m_session;
    // Coded bytes that do not yet make a whole frame.
    std::vector<std::uint8_t> m_coded;
    // The sound decoded from the current unit only; process empties it each time.
    std::vector<std::uint8_t> m_pcm;
    std::optional<MPEG::AudioFrameAnalyzer::FrameHeader> m_firstHeader;
};

class SoundEncoder final : public Transform {
public:
    SoundEncoder(PcmType type, const CodedSoundFormat& format)
        : m_format(format), m_type(type), m_stride(bytesPerSample(type) * format.channels),
          m_session(libavCodecOf(format.codec), LibavSession::Role::Encoder)
    {
        if (format.codec == SoundCodec::Layer2 && type != PcmType::Int16)
            throw CodecError("Layer II is encoded from 16-bit samples only.");
        AVCodecContext& settings = m_session.context();
        // Layer II takes interleaved 16-bit samples, just as they arrive, hence the check above.
        // The other codecs take planar floats.
        settings.sample_fmt = format.codec == SoundCodec::Layer2 ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
        settings.sample_rate = static_cast<int>(format.samplingRate);
        settings.bit_rate = format.bitRate;
        libav().av_channel_layout_default(&settings.ch_layout, static_cast<int>(format.channels));
        if (format.codec == SoundCodec::Aac)
            settings.profile = format.aacMpegVersion == 2 ? FF_PROFILE_MPEG2_AAC_LOW : FF_PROFILE_AAC_LOW;
        // Without the bit reservoir a stream can be cut at any frame.
        m_session.open(format.codec == SoundCodec::Layer3 ? "reservoir=0" : "");

        // The frame is set up after the session is opened, because the encoder sets frame_size
        // only then. This one frame is used again for all the sound.
        m_frame->format = settings.sample_fmt;
        m_frame->nb_samples = settings.frame_size;
        m_frame->pts = 0;
        checkLibav(libav().av_channel_layout_copy(&m_frame->ch_layout, &settings.ch_layout), "No memory for sound");
        checkLibav(libav().av_frame_get_buffer(m_frame.get(), 0), "No memory for sound");
    }

    void process(Bytes unit, std::uint64_t, UnitOutput& output) override
    {
        m_pcm.insert(m_pcm.end(), unit.begin(), unit.end());
        Bytes rest = m_pcm;
        for (; rest.size() >= frameBytes(); rest = rest.subspan(frameBytes()))
            encodeFrame(rest.data(), output);
        m_pcm.erase(m_pcm.begin(), m_pcm.end() - static_cast<std::ptrdiff_t>(rest.size()));
    }

    void drain(UnitOutput& output) override
    {
        // Each coded frame takes whole samples of all channels, so an incomplete one can only show
        // up here, at the end.
        if (m_pcm.size() % m_stride != 0)
            throw CodecError("The sound ends within a sample.");
        if (!m_pcm.empty()) {
            // process leaves less than one frame, so this lengthens the buffer, and the added
            // zeros are silence.
            m_pcm.resize(frameBytes());
            encodeFrame(m_pcm.data(), output);
        }
        // A null frame tells the encoder that the sound is over, and it gives out the packets it
        // was still holding back.
        send(nullptr, output);
    }

private:
    // The PCM bytes for one coded frame. AAC-LC has 1024 samples, so 24-bit stereo needs 6 * 1024
    // = 6144 bytes.
    std::size_t frameBytes() const { return m_stride * m_frame->nb_samples; }

    void encodeFrame(const std::uint8_t* pcm, UnitOutput& output)
    {
        // The encoder may still hold a reference to the samples of the previous frame, which must
        // not be overwritten; in that case the frame gets a new buffer.
        checkLibav(libav().av_frame_make_writable(m_frame.get()), "No memory for sound");
        if (m_frame->format == AV_SAMPLE_FMT_S16) {
            std::copy_n(pcm, frameBytes(), m_frame->data[0]);
        } else {
            for (unsigned channel = 0; channel < m_format.channels; ++channel)
                readChannel(m_type, pcm + channel * bytesPerSample(m_type), m_stride,
                            reinterpret_cast<float*>(m_frame->extended_data[channel]), m_frame->nb_samples);
        }
        send(m_frame.get(), output);
        // Time is counted in samples, so the next frame starts where this one ends.
        m_frame->pts += m_frame->nb_samples;
    }

    void send(const AVFrame* frame, UnitOutput& output)
    {
        m_session.encode(frame, [&](Bytes packet) {
            // The encoder gives out bare AAC blocks, while packets of Layer II and Layer III
            // already start with their own header.
            if (m_format.codec == SoundCodec::Aac)
                writeAdtsFrame(packet, output);
            else
                output.write(packet);
        });
    }

    /// ISO/IEC 13818-7, 6.2: one block of the LC profile at a variable rate, without CRC.
    void writeAdtsFrame(Bytes block, UnitOutput& output) const
    {
        const auto rate = std::find_if(std::begin(aacRates), std::end(aacRates),
                                       [this](const AacRate& row) { return row.hertz == m_format.samplingRate; });
        if (rate == std::end(aacRates))
            throw CodecError("AAC is not encoded at this sampling rate.");
        const std::size_t size = soundHeaderSize + block.size();
        std::uint64_t header = 0;
        // Appends a field below those already there. The value is not masked, so it must fit its
        // width or it would alter the fields before it. All widths together are 56 bits, seven
        // bytes.
        const auto put = [&header](unsigned bits, std::uint64_t value) { header = header << bits | value; };
        put(12, 0xFFF);
        put(1, m_format.aacMpegVersion == 2);
        put(2 + 1, 1); // layer, protection_absent
        put(2, 1);     // profile
        put(4, rate->adtsIndex);
        // ADTS has three bits for the channels, and eight channels are configuration 7. Smaller
        // counts stand for themselves.
        put(1 + 3, m_format.channels == 8 ? 7 : m_format.channels);
        // The length includes the header and has 13 bits, up to 8191. The four bits before it stay
        // 0.
        put(4 + 13, size);
        // All ones marks a variable rate.
        put(11, 0x7FF); // adts_buffer_fullness
        put(2, 0);      // One block.

        const MutableBytes unit = output.allocate(size);
        // The highest byte goes first, so that the unit begins with the sync word.
        for (std::size_t i = 0; i < soundHeaderSize; ++i)
            unit[i] = static_cast<std::uint8_t>(header >> 8 * (soundHeaderSize - 1 - i));
        std::copy(block.begin(), block.end(), unit.begin() + soundHeaderSize);
        output.commit(size);
    }

    const CodedSoundFormat m_format;
    const PcmType m_type;
    const std::size_t m_stride;
    LibavSession m_session;
    const LibavPtr<AVFrame> m_frame = allocateFrame();
    std::vector<std::uint8_t> m_pcm;
};

} // namespace

// Lets a caller step through coded sound without decoding it. The size comes from the header
// alone, so it can exceed the bytes given.
std::optional<std::size_t> codedFrameSize(SoundCodec codec, Bytes bytes)
{
    const auto header = frameHeader(codec, bytes);
    return header ? std::optional<std::size_t>(header->size) : std::nullopt;
}

TransformPlan planSoundDecoding(const CodedSoundFormat& source, PcmType target)
{
    // The function captures copies of the format and type, since it can be called after this one
    // has returned.
    return {false, [=](unsigned) { return std::make_unique<SoundDecoder>(source, target); }, false, 1, "vt-snd-decode"};
}

TransformPlan planSoundEncoding(PcmType source, const CodedSoundFormat& target)
{
    return {false, [=](unsigned) { return std::make_unique<SoundEncoder>(source, target); }, false, 1, "vt-snd-encode"};
}

} // namespace codecs
