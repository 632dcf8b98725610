/*
 * Maps pixel formats between libavcodec and the pixel engine, decodes pictures of intra-only
 * codecs, and carries the common part of encoding. The decoder turns each unit into a packet and
 * hands the one resulting picture to the sink as a view of the library's own frame. The encoder
 * converts each picture into a frame from a small pool, sends it, and passes the packets that come
 * out to `emit`. Its constructor only fills in the codec context, so amendments have to come
 * before `open`, and `open` before the first picture.
 */
#include "platform/Codecs/Picture/LibavPictures.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>

namespace codecs {
namespace {

using Pixels::Order;
using Pixels::SampleType;

struct PixelFormatRow {
    AVPixelFormat format;
    Pixels::PixelLayout layout;
};

// Read in both directions, and the first matching row wins. The YUVJ formats share their layouts
// with plain YUV rows, so their order matters only for encoding: 8-bit 4:2:0 finds
// AV_PIX_FMT_YUV420P first, and AV_PIX_FMT_YUVJ420P is only ever matched from a decoded frame. The
// layout does not carry the full range that YUVJ implies.
constexpr PixelFormatRow pixelFormats[] = {
    {AV_PIX_FMT_YUV411P, {Order::Yuv411Planar, SampleType::Byte}},
    {AV_PIX_FMT_YUV420P, {Order::Yuv420Planar, SampleType::Byte}},
    {AV_PIX_FMT_YUV422P, {Order::Yuv422Planar, SampleType::Byte}},
    {AV_PIX_FMT_YUV444P, {Order::Yuv444Planar, SampleType::Byte}},
    {AV_PIX_FMT_YUVJ420P, {Order::Yuv420Planar, SampleType::Byte}},
    {AV_PIX_FMT_YUVJ422P, {Order::Yuv422Planar, SampleType::Byte}},
    {AV_PIX_FMT_YUVJ444P, {Order::Yuv444Planar, SampleType::Byte}},
    {AV_PIX_FMT_YUV420P10, {Order::Yuv420Planar, SampleType::Low10}},
    {AV_PIX_FMT_YUV422P10, {Order::Yuv422Planar, SampleType::Low10}},
    {AV_PIX_FMT_YUV444P10, {Order::Yuv444Planar, SampleType::Low10}},
    {AV_PIX_FMT_YUV420P12, {Order::Yuv420Planar, SampleType::Low12}},
    {AV_PIX_FMT_YUV422P12, {Order::Yuv422Planar, SampleType::Low12}},
    {AV_PIX_FMT_YUV444P12, {Order::Yuv444Planar, SampleType::Low12}},
    {AV_PIX_FMT_YUVA422P10, {Order::Yuva422Planar, SampleType::Low10}},
    {AV_PIX_FMT_YUVA444P10, {Order::Yuva444Planar, SampleType::Low10}},
    {AV_PIX_FMT_YUVA422P12, {Order::Yuva422Planar, SampleType::Low12}},
    {AV_PIX_FMT_YUVA444P12, {Order::Yuva444Planar, SampleType::Low12}},
    {AV_PIX_FMT_GBRP, {Order::RgbPlanar, SampleType::Byte}},
    {AV_PIX_FMT_GBRP10, {Order::RgbPlanar, SampleType::Low10}},
    {AV_PIX_FMT_GBRP12, {Order::RgbPlanar, SampleType::Low12}},
    {AV_PIX_FMT_GBRPF32, {Order::RgbPlanar, SampleType::Float}},
    {AV_PIX_FMT_GBRAPF32, {Order::RgbaPlanar, SampleType::Float}},
};

AVPixelFormat pixelFormatOf(Pixels::PixelLayout layout)
{
    for (const PixelFormatRow& row : pixelFormats)
        if (row.layout == layout)
            return row.format;
    throw CodecError("The encoder cannot take this sampling.");
}

/// libavcodec gives a picture, and no error, for an ACES frame that lacks lines. Their size is known, though.
std::size_t leastUnitSize(const CodedPictureFormat& format)
{
    constexpr std::size_t offsetAndPrefixOfLine = 16;
    if (format.codec != PictureCodec::Aces)
        return 1;
    // The samples of the whole picture, plus 16 bytes a line: 1080 lines add 17,280 bytes.
    return format.buffer(format.sampling.codecLayout()).size() + offsetAndPrefixOfLine * format.height;
}

class IntraDecoder final : public PictureDecoder {
public:
    IntraDecoder(LibavCodec codec, const CodedPictureFormat& format, unsigned threads)
        : m_leastUnitSize(leastUnitSize(format)), m_session(codec, LibavSession::Role::Decoder)
    {
        AVCodecContext& context = m_session.context();
        context.thread_count = static_cast<int>(threads);
        // Frame threading would hold pictures back for later packets, whereas `decode` needs the
        // picture of a unit within the same call.
        context.thread_type = FF_THREAD_SLICE;
        context.flags |= AV_CODEC_FLAG_LOW_DELAY;
        // Only this tag makes the ProRes decoder keep all 12 bits.
        if (format.variant == Variant::Full4444 || format.variant == Variant::Full4444Xq)
            context.codec_tag = MKTAG('a', 'p', '4', 'h');
        m_session.open();
    }

    void decode(Bytes unit, PictureSink& sink) override
    {
        // For codecs other than ACES the least size is 1, so this refuses just the empty unit.
        if (unit.size() < m_leastUnitSize)
            throw CodecError("An edit unit is too short for its picture.");
        unsigned pictures = 0;
        m_session.decode(&m_session.packetOf(unit), [&](const AVFrame& frame) {
            // The first picture goes out at once, before the count is known. When a unit gives
            // two, the sink has already had one by the time the error is thrown.
            if (++pictures == 1)
                sink.frame(viewOf(frame));
        });
        if (pictures != 1)
            throw CodecError("An edit unit holds " + std::to_string(pictures) + " pictures instead of one.");
    }

private:
    const std::size_t m_leastUnitSize;
    LibavSession m_session;
};

LibavCodec intraCodecOf(PictureCodec codec)
{
    switch (codec) {
    case PictureCodec::Aces: return LibavCodec::Exr;
    case PictureCodec::D10: return LibavCodec::Mpeg2;
    case PictureCodec::Dv: return LibavCodec::Dv;
    case PictureCodec::ProRes: return LibavCodec::ProRes;
    // Any codec without a case of its own ends up here, so a new one needs its case above.
    default: return LibavCodec::Vc3;
    }
}

} // namespace

// The view points into the frame's buffers and holds no reference to them, so it must not outlive
// them.
Pixels::ImageView viewOf(const AVFrame& frame)
{
    const auto row = std::find_if(std::begin(pixelFormats), std::end(pixelFormats),
                                  [&frame](const PixelFormatRow& known) { return known.format == frame.format; });
    // Null for a format number that the library does not know, hence the "?" in the message. Past
    // the check the format is one of the table's, so the loop can use the descriptor.
    const AVPixFmtDescriptor* descriptor = libav().av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (row == std::end(pixelFormats))
        throw CodecError(std::string("Pictures in ") + (descriptor ? descriptor->name : "?") + " are not supported.");

    Pixels::ImageView image{row->layout, static_cast<unsigned>(frame.width), static_cast<unsigned>(frame.height)};
    for (unsigned component = 0; component < row->layout.planeCount(); ++component) {
        // Components and planes may be ordered differently. In AV_PIX_FMT_GBRP, red is component 0
        // but lies in plane 2, so `planes[0]` gets `data[2]`.
        const int plane = descriptor->comp[component].plane;
        image.planes[component] = {frame.data[plane], frame.linesize[plane]};
    }
    return image;
}

PictureDecoder_ptr createLibavIntraDecoder(const CodedPictureFormat& format, unsigned threads)
{
    return std::make_unique<IntraDecoder>(intraCodecOf(format.codec), format, threads);
}

LibavPictureEncoder::LibavPictureEncoder(LibavCodec codec, const CodedPictureFormat& coded, unsigned threads)
    : m_scan(coded.scanOfUnit()), m_session(codec, LibavSession::Role::Encoder)
{
    AVCodecContext& settings = context();
    settings.width = static_cast<int>(coded.width);
    settings.height = static_cast<int>(coded.height);
    settings.pix_fmt = pixelFormatOf(coded.sampling.codecLayout());
    settings.framerate = {coded.rate.numerator(), coded.rate.denominator()};
    // One tick is one picture: 30000/1001 pictures a second give a time base of 1001/30000, which
    // is why `encode` can count `pts` up by one.
    settings.time_base = av_inv_q(settings.framerate);
    settings.bit_rate = coded.bitRate;
    settings.thread_count = static_cast<int>(threads);
    settings.thread_type = FF_THREAD_SLICE;
    settings.color_primaries = static_cast<AVColorPrimaries>(coded.color.primaries);
    settings.color_trc = static_cast<AVColorTransferCharacteristic>(coded.color.transfer);
    settings.colorspace = static_cast<AVColorSpace>(coded.color.matrix);
    if (coded.color.fullRange)
        settings.color_range = AVCOL_RANGE_JPEG;
    if (coded.hasTwoFields())
        settings.flags |= AV_CODEC_FLAG_INTERLACED_DCT;
}

void LibavPictureEncoder::setDisplayAspectRatio(AVRational ratio)
{
    // Pixel shape is display shape times height over width: 16:9 at 1440x1080 gives 4:3. Call it
    // before `open` and the first picture, since `unusedFrame` copies the ratio into each new
    // frame.
    context().sample_aspect_ratio = libav().av_mul_q(ratio, {context().height, context().width});
}

void LibavPictureEncoder::encode(const Pixels::Picture& picture, std::uint64_t index, UnitOutput& output)
{
    AVFrame& frame = unusedFrame();
    m_converter.convert(picture, Pixels::Picture::woven(viewOf(frame), m_scan));
    // Coding takes far longer than the copy, and the frame holds the picture meanwhile.
    output.releaseInput();
    // Counts the pictures this instance was sent, from 0, whatever `index` says; `index` goes to
    // `prepare` alone.
    frame.pts = m_picturesSent++;
    // Frames are reused, so a type set for an earlier picture is cleared here, and the encoder
    // chooses unless `prepare` sets one.
    frame.pict_type = AV_PICTURE_TYPE_NONE;
    prepare(frame, index);
    send(&frame, output);
}

void LibavPictureEncoder::drain(UnitOutput& output)
{
    // An encoder that looks ahead, as x264 does, still holds many pictures at the end, and codes each as it is taken.
    checkLibav(m_session.tryEncode(
                   nullptr, [&](Bytes packet) { emit(packet, output); }, [&] { return !output.isAbandoned(); }),
               "Encoding failed");
}

void LibavPictureEncoder::send(const AVFrame* frame, UnitOutput& output)
{
    checkLibav(trySend(frame, output), "Encoding failed");
}

// The packets emitted here may belong to earlier pictures, as an encoder that reorders gives them
// late.
int LibavPictureEncoder::trySend(const AVFrame* frame, UnitOutput& output)
{
    return m_session.tryEncode(frame, [&](Bytes packet) { emit(packet, output); });
}

/// Encoders keep references to the frames that they reorder, so a few take turns.
AVFrame& LibavPictureEncoder::unusedFrame()
{
    // A frame is writable once nobody else refers to its buffers. The pool thus grows only when
    // the encoder still holds all its frames.
    for (const auto& frame : m_frames)
        if (libav().av_frame_is_writable(frame.get()))
            return *frame;

    const AVCodecContext& settings = context();
    LibavPtr<AVFrame> frame = allocateFrame();
    frame->width = settings.width;
    frame->height = settings.height;
    frame->format = settings.pix_fmt;
    frame->interlaced_frame = m_scan != Pixels::Scan::Progressive;
    frame->top_field_first = m_scan == Pixels::Scan::TopFieldFirst;
    frame->sample_aspect_ratio = settings.sample_aspect_ratio;
    frame->color_primaries = settings.color_primaries;
    frame->color_trc = settings.color_trc;
    frame->colorspace = settings.colorspace;
    // The size and format must be set by now, as they determine the allocation. The frame joins
    // the pool only once it has its buffers.
    checkLibav(libav().av_frame_get_buffer(frame.get(), Pixels::AlignedMemory::alignment), "No memory for a picture");
    return *m_frames.emplace_back(std::move(frame));
}

} // namespace codecs
