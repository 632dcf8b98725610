#include "platform/Codecs/Picture/PicturePlans.h"

#include "platform/Codecs/Picture/PictureCoders.h"
#include "platform/Pixels/Packing.h"

#include <algorithm>
#include <cstring>

namespace codecs {
namespace {

using Pixels::BufferFormat;
using Pixels::ImageView;
using Pixels::Picture;
using Pixels::Scan;

struct EncoderThreads {
    unsigned perInstance;
    unsigned most;                             ///< As `TransformPlan::mostThreads`; 0 for as many as the CPUs.
    unsigned instanceThreadsPerLaneThread = 1; ///< As `TransformPlan`'s.
    unsigned extraInstanceThreads = 0;         ///< As `TransformPlan`'s.
};

struct Coders {
    PictureCodec codec;
    /// As `TransformPlan::instanceThreadsPerLaneThread`, for the decoder.
    unsigned decoderThreadsPerThread;
    bool independentDecoding;
    bool independentEncoding;
    /// The encoder keeps nothing from one picture to the next that changes how it codes the next; decoders never do.
    bool encoderHistoryFree;
    /// Where coded units are independent.
    EncoderThreads (*encoderThreads)(const CodedPictureFormat&);
    PictureDecoder_ptr (*createDecoder)(const CodedPictureFormat&, unsigned threads);
    PictureEncoder_ptr (*createEncoder)(const CodedPictureFormat&, unsigned threads);
};

EncoderThreads alone(const CodedPictureFormat&)
{
    return {1, 0};
}

// The ProRes encoder spends nearly all its time searching the quantisers of a picture's slices, row by row, and finds
// each slice's alone, so a picture comes out the same on any number of threads. Each lane searches on two, its own and
// one more. While every lane has a picture, the two share the lane's core with the other lanes'; at the end of a
// stream, where fewer pictures are left than lanes, the lanes still at work take the cores that the idle ones leave.
EncoderThreads rowsOnTwoThreads(const CodedPictureFormat&)
{
    return {1, 0, 2};
}

// Each AVC-Intra lane counts three threads, and is one x264 of as many frame threads. Lanes of one single-threaded x264
// each gave every picture back at once, but each sees fewer of the pictures and held more: a 10 s 1080i transcode from
// 10-bit pictures peaked at 1,486-1,513 MiB in fifteen lanes of one, 1,181-1,217 MiB in seven of two and 1,129-1,133
// MiB in five of three, at 51.27, 51.58 and 51.72 dB against the source (from 8-bit pictures all three within 0.01 dB
// of 45.91), and the lanes of three were no slower. At 2160 lines x264 holds 150 MiB alone and 60 MiB for each further
// frame thread, so lanes of one would take half as much again there too.
//
// x264 hands a lane's pictures to its frame threads in turn and takes the next only once the oldest is done, so where
// that one is late, or has lost its core, the others finish theirs and wait; and the lanes' last pictures end apart.
// Up to 1080 lines each x264 gets a frame thread more than its lane counts, which the cores share out: the threads
// that are not held up take the cores of those that are. Five such lanes, twenty frame threads, took a 60 s transcode
// from 10-bit 1080p pictures past 1.5 GiB (1,445 to 1,595 MiB, where five lanes of three had kept to 1,388 to 1,402),
// for a frame thread there holds some 29 MiB and each lane more pictures besides; so there are four such lanes,
// sixteen frame threads on fifteen cores (1,263 to 1,430 MiB). Above 1080 lines a frame thread holds some 90 MiB, and
// five lanes keep three.
//
// Every lane, and every frame thread of one, holds memory of its own, and more lanes hold more pictures in the queue.
// No layout of more threads is sure to stay under 1.5 GiB, so on a machine of more CPUs the encoder keeps the layout
// that it has on fifteen.
EncoderThreads avcIntraThreads(const CodedPictureFormat& format)
{
    constexpr unsigned frameThreads = 3;
    constexpr EncoderThreads fiveLanesOfThree{frameThreads, 15}, fourLanesOfFour{frameThreads, 12, 1, 1};
    return format.height > 1080 ? fiveLanesOfThree : fourLanesOfFour;
}

// AVC-Intra pictures that are read are not independent: parameter sets may come only with the first, and neighbours
// must differ in idr_pic_id; libavcodec decodes several of them at a time by itself. Those that x264 codes each bring
// their parameter sets, and the encoder numbers them by their place in the stream. The rate control of the AVC-Intra,
// D-10 and JFIF encoders starts each picture from where the one before left it. VC-3's starts its search for the
// quantiser from the one before too, but stops only between a quantiser at which the picture overflows its fixed size
// and the next, at which it fits: while coarser quantisers take fewer bits there is one such place, whatever the start,
// so a picture comes out the same on any lane.
//
// libavcodec's long-GOP MPEG-2 decoder shares out the slices of each picture among its threads and waits for the last
// of them. Behind intra encoders whose lanes keep every core busy, each of its threads gets a core only part of the
// time, and the lanes wait for pictures; on twice as many threads the decoder takes a larger share of the cores, and
// a thread that waits for one holds up less of a picture. The pictures are the same on any number.
constexpr Coders coders[] = {
    {PictureCodec::Aces, 1, true, true, true, alone, createLibavIntraDecoder, createAcesEncoder},
    {PictureCodec::AvcIntra, 1, false, true, false, avcIntraThreads, createLongGopDecoder, createAvcIntraEncoder},
    {PictureCodec::AvcLongGop, 1, false, false, false, alone, createLongGopDecoder, createAvcLongGopEncoder},
    {PictureCodec::D10, 1, true, true, false, alone, createLibavIntraDecoder, createD10Encoder},
    {PictureCodec::Dv, 1, true, true, true, alone, createLibavIntraDecoder, createDvEncoder},
    {PictureCodec::Jfif, 1, true, true, false, alone, createJfifDecoder, createJfifEncoder},
    {PictureCodec::Jpeg2000, 1, true, true, true, alone, createJpeg2000Decoder, createJpeg2000Encoder},
    {PictureCodec::Mpeg2, 2, false, false, false, alone, createLongGopDecoder, createMpeg2Encoder},
    {PictureCodec::ProRes, 1, true, true, true, rowsOnTwoThreads, createLibavIntraDecoder, createProResEncoder},
    {PictureCodec::QvxUncompressed, 1, true, true, true, alone, createQvxUncompressedDecoder,
     createQvxUncompressedEncoder},
    {PictureCodec::Vc3, 1, true, true, true, alone, createLibavIntraDecoder, createVc3Encoder},
};

const Coders& codersOf(PictureCodec codec)
{
    return *std::find_if(std::begin(coders), std::end(coders),
                         [codec](const Coders& row) { return row.codec == codec; });
}

Picture viewOfUnit(const BufferFormat& format, Bytes unit)
{
    if (unit.size() != format.size())
        throw CodecError("An uncompressed picture has " + std::to_string(unit.size()) + " bytes instead of " +
                         std::to_string(format.size()) + '.');
    return format.view(unit.data());
}

/// A new picture in which no byte of row padding shows what the memory held before.
Picture allocatePicture(const BufferFormat& format, UnitOutput& output)
{
    const MutableBytes bytes = output.allocate(format.size());
    if (format.size() != BufferFormat{format.layout, format.width, format.height}.size())
        std::memset(bytes.data(), 0, bytes.size());
    return format.view(bytes.data());
}

/// Turns what a decoder gives into buffers of the bound format.
class BufferSink final : public PictureSink {
public:
    BufferSink(const BufferFormat& format, Pixels::Converter& converter, UnitOutput& output)
        : m_format(format), m_converter(converter), m_output(output)
    {
    }

    void frame(const ImageView& image, Scan) override { write(Picture::woven(image, m_format.scan)); }
    void fields(const ImageView& first, const ImageView& second) override
    {
        if (m_format.scan == Scan::Progressive)
            throw CodecError("The essence has two fields in a unit where one picture is described.");
        write({m_format.scan, {first, second}});
    }

private:
    /// Descriptions and streams disagree by up to this much about the rounding to whole macroblocks.
    static constexpr unsigned roundingSlack = 31;

    static bool differsByRounding(unsigned a, unsigned b) { return std::max(a, b) - std::min(a, b) <= roundingSlack; }

    void write(Picture source)
    {
        if (!differsByRounding(source.height(), m_format.height))
            throw CodecError("A decoded picture has " + std::to_string(source.height()) + " lines where " +
                             std::to_string(m_format.height) + " are described.");
        Picture target = allocatePicture(m_format, m_output);
        for (unsigned part = 0; part < target.partCount(); ++part)
            fit(source.parts[part], target.parts[part]);
        m_converter.convert(source, target);
        m_output.commit(m_format.size());
    }

    /// Cuts both to what they have in common. Widths that differ more are those of a thin raster, which is scaled.
    static void fit(ImageView& source, ImageView& target)
    {
        const bool cutWidth = differsByRounding(source.width, target.width);
        if (source.height < target.height || (cutWidth && source.width < target.width))
            Pixels::fillBlack(target);
        source.height = target.height = std::min(source.height, target.height);
        if (cutWidth)
            source.width = target.width = std::min(source.width, target.width);
    }

    const BufferFormat& m_format;
    Pixels::Converter& m_converter;
    UnitOutput& m_output;
};

class Decoding final : public Transform {
public:
    Decoding(PictureDecoder_ptr decoder, const BufferFormat& target) : m_decoder(std::move(decoder)), m_target(target)
    {
    }

    void process(Bytes unit, std::uint64_t, UnitOutput& output) override
    {
        BufferSink sink(m_target, m_converter, output);
        m_decoder->decode(unit, sink);
    }

    void drain(UnitOutput& output) override
    {
        BufferSink sink(m_target, m_converter, output);
        m_decoder->drain(sink);
    }

private:
    const PictureDecoder_ptr m_decoder;
    const BufferFormat m_target;
    Pixels::Converter m_converter;
};

class Encoding final : public Transform {
public:
    Encoding(const BufferFormat& source, PictureEncoder_ptr encoder) : m_source(source), m_encoder(std::move(encoder))
    {
    }

    void process(Bytes unit, std::uint64_t index, UnitOutput& output) override
    {
        m_encoder->encode(viewOfUnit(m_source, unit), index, output);
    }

    void drain(UnitOutput& output) override { m_encoder->drain(output); }

private:
    const BufferFormat m_source;
    const PictureEncoder_ptr m_encoder;
};

class Conversion final : public Transform {
public:
    Conversion(const BufferFormat& source, const BufferFormat& target, Pixels::Matrix matrix, bool secondFieldFirst)
        : m_source(source), m_target(target), m_options{matrix, matrix}, m_secondFieldFirst(secondFieldFirst)
    {
    }

    void process(Bytes unit, std::uint64_t, UnitOutput& output) override
    {
        Picture source = viewOfUnit(m_source, unit);
        if (m_secondFieldFirst && source.partCount() == 2) {
            std::swap(source.parts[0], source.parts[1]);
            source.scan = source.scan == Scan::TopFieldFirst ? Scan::BottomFieldFirst : Scan::TopFieldFirst;
        }
        m_converter.convert(source, allocatePicture(m_target, output), m_options);
        output.commit(m_target.size());
    }

private:
    const BufferFormat m_source;
    const BufferFormat m_target;
    const Pixels::ConversionOptions m_options;
    const bool m_secondFieldFirst;
    Pixels::Converter m_converter;
};

} // namespace

TransformPlan planPictureDecoding(const CodedPictureFormat& source, const BufferFormat& target)
{
    const Coders& found = codersOf(source.codec);
    TransformPlan plan{
        found.independentDecoding,
        [=](unsigned threads) { return std::make_unique<Decoding>(found.createDecoder(source, threads), target); },
        found.independentDecoding, 1, "vt-pic-decode"};
    plan.instanceThreadsPerLaneThread = found.decoderThreadsPerThread;
    return plan;
}

TransformPlan planPictureEncoding(const BufferFormat& source, const CodedPictureFormat& target)
{
    const Coders& found = codersOf(target.codec);
    const EncoderThreads threading = found.encoderThreads(target);
    TransformPlan plan{
        found.independentEncoding,
        [=](unsigned threads) { return std::make_unique<Encoding>(source, found.createEncoder(target, threads)); },
        found.independentEncoding && found.encoderHistoryFree, threading.perInstance, "vt-pic-encode"};
    plan.mostThreads = threading.most;
    plan.instanceThreadsPerLaneThread = threading.instanceThreadsPerLaneThread;
    plan.extraInstanceThreads = threading.extraInstanceThreads;
    // Coded pictures are small beside the pictures that the lanes are given: at 1080 lines some 35 of QvxHD HQ, two
    // more for each of fifteen lanes, which kept every lane at work behind the dear pictures of a 10 s transcode.
    plan.mostWaitingOutputBytes = std::size_t{32} << 20;
    return plan;
}

TransformPlan planPictureConversion(const BufferFormat& source, const BufferFormat& target, Pixels::Matrix matrix,
                                    bool secondFieldFirst)
{
    return {true, [=](unsigned) { return std::make_unique<Conversion>(source, target, matrix, secondFieldFirst); },
            true, 1, "vt-pic-convert"};
}

} // namespace codecs
