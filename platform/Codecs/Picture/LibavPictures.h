#pragma once

#include "platform/Codecs/Engine/Libav.h"
#include "platform/Codecs/Picture/PictureCoders.h"
#include "platform/Pixels/Converter.h"

#include <vector>

namespace codecs {

/// The pixels of a frame; throws for a pixel format that the pixel engine lacks.
Pixels::ImageView viewOf(const AVFrame& frame);

/// An encoder of libavcodec. A subclass amends `context`, calls `open`, and may finish each frame and packet.
class LibavPictureEncoder : public PictureEncoder {
public:
    /// `coded` is the raster and sampling that the library gets, to which pictures are converted.
    LibavPictureEncoder(LibavCodec codec, const CodedPictureFormat& coded, unsigned threads);

    void encode(const Pixels::Picture& picture, std::uint64_t index, UnitOutput& output) final;
    void drain(UnitOutput& output) final;

    AVCodecContext& context() { return m_session.context(); }
    void open(const std::string& options) { m_session.open(options); }
    void setDisplayAspectRatio(AVRational ratio);

protected:
    virtual void prepare(AVFrame&, std::uint64_t /*index*/) {}
    virtual void emit(Bytes packet, UnitOutput& output) { output.write(packet); }
    /// Sends a frame, or null at the end, and emits each packet that is ready.
    virtual void send(const AVFrame* frame, UnitOutput& output);
    /// As `send`, but gives back the error with which the encoder refuses `frame` instead of throwing it.
    int trySend(const AVFrame* frame, UnitOutput& output);

private:
    AVFrame& unusedFrame();

    const Pixels::Scan m_scan;
    Pixels::Converter m_converter;
    std::vector<LibavPtr<AVFrame>> m_frames;
    LibavSession m_session;
    std::int64_t m_picturesSent = 0;
};

} // namespace codecs
