#pragma once

#include "platform/Codecs/Engine/Transform.h"
#include "platform/Codecs/Picture/CodedPictureFormat.h"

#include <memory>

namespace codecs {

/// Takes decoded pictures in whatever layout and size the stream has. They are valid during the call.
class PictureSink {
public:
    /// A progressive picture, a single field, or two woven fields.
    /// `signalled` is the scan that the stream itself states, if its codec has a word for it.
    virtual void frame(const Pixels::ImageView& image, Pixels::Scan signalled = Pixels::Scan::Progressive) = 0;
    virtual void fields(const Pixels::ImageView& first, const Pixels::ImageView& second) = 0;

protected:
    ~PictureSink() = default;
};

/// By the end of `drain` it has given one picture for each unit, in display order, or has thrown.
class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;

    virtual void decode(Bytes unit, PictureSink& sink) = 0;
    virtual void drain(PictureSink&) {}
};

/// Takes pictures of its format's raster in any layout, and gives one unit for each, in coded order.
class PictureEncoder {
public:
    virtual ~PictureEncoder() = default;

    /// `index` is the picture's place in the stream. Once the encoder has read `picture`, it may say so with
    /// `output.releaseInput()`: a caller whose input unit is not that picture gives an output that keeps its input.
    virtual void encode(const Pixels::Picture& picture, std::uint64_t index, UnitOutput& output) = 0;
    virtual void drain(UnitOutput&) {}
};

using PictureDecoder_ptr = std::unique_ptr<PictureDecoder>;
using PictureEncoder_ptr = std::unique_ptr<PictureEncoder>;

// `threads` is for a codec that spreads its own work. With one thread an intra encoder holds no picture back.

PictureDecoder_ptr createLibavIntraDecoder(const CodedPictureFormat& format, unsigned threads);
PictureDecoder_ptr createLongGopDecoder(const CodedPictureFormat& format, unsigned threads);
PictureDecoder_ptr createJfifDecoder(const CodedPictureFormat& format, unsigned threads);
PictureDecoder_ptr createJpeg2000Decoder(const CodedPictureFormat& format, unsigned threads);
PictureDecoder_ptr createQvxUncompressedDecoder(const CodedPictureFormat& format, unsigned threads);

PictureEncoder_ptr createAcesEncoder(const CodedPictureFormat& format, unsigned threads);
PictureEncoder_ptr createAvcIntraEncoder(const CodedPictureFormat& format, unsigned threads);
PictureEncoder_ptr createAvcLongGopEncoder(const CodedPictureFormat& format, unsigned threads);
PictureEncoder_ptr createD10Encoder(const CodedPictureFormat& format, unsigned threads);
PictureEncoder_ptr createDvEncoder(const CodedPictureFormat& format, unsigned threads);
PictureEncoder_ptr createJfifEncoder(const CodedPictureFormat& format, unsigned threads);
PictureEncoder_ptr createJpeg2000Encoder(const CodedPictureFormat& format, unsigned threads);
PictureEncoder_ptr createMpeg2Encoder(const CodedPictureFormat& format, unsigned threads);
PictureEncoder_ptr createProResEncoder(const CodedPictureFormat& format, unsigned threads);
PictureEncoder_ptr createQvxUncompressedEncoder(const CodedPictureFormat& format, unsigned threads);
PictureEncoder_ptr createVc3Encoder(const CodedPictureFormat& format, unsigned threads);

} // namespace codecs
