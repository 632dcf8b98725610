#pragma once

#include "platform/Codecs/Engine/LibavLibrary.h"
#include "platform/Codecs/Engine/Transform.h"

#include <atomic>
#include <memory>
#include <string>

namespace codecs {

/// The codecs that libavcodec carries for us.
enum class LibavCodec { Aac, Avc, Dv, Exr, Layer2, Layer3, Mpeg2, ProRes, Vc3 };

struct LibavDeleter {
    void operator()(AVCodecContext* context) const { libav().avcodec_free_context(&context); }
    void operator()(AVCodecParserContext* parser) const { libav().av_parser_close(parser); }
    void operator()(AVFrame* frame) const { libav().av_frame_free(&frame); }
    void operator()(AVPacket* packet) const { libav().av_packet_free(&packet); }
};

template <class T>
using LibavPtr = std::unique_ptr<T, LibavDeleter>;

LibavPtr<AVFrame> allocateFrame();

/// libav's text for a negative result.
std::string reasonOf(int result);

/// Throws `CodecError` for a negative result, with `action` and libav's reason.
void checkLibav(int result, const char* action);

/// One decoder or encoder of libavcodec, whose messages go to this layer's log.
/// Set the fields of `context`, `open` it, then send and receive.
class LibavSession {
public:
    enum class Role { Decoder, Encoder };

    LibavSession(LibavCodec codec, Role role);
    ~LibavSession();

    AVCodecContext& context() const { return *m_context; }
    bool isOpen() const { return libav().avcodec_is_open(m_context.get()) != 0; }

    /// `options` is a list such as "g=12;bf=2". A decoder whose threads the system refuses is opened on one, in a
    /// context of the same fields: `context` is then another. An encoder that opens only on one thread throws
    /// `LimitReached`.
    void open(const std::string& options = {});

    /// A copy of `bytes` with the padding that decoders and parsers read into; valid until the next call.
    AVPacket& packetOf(Bytes bytes);

    /// Sends a packet, or null at the end, and calls `receive` with each frame that is ready.
    /// Damage that the decoder conceals is a failure too.
    template <class Receiver>
    void decode(const AVPacket* packet, Receiver receive)
    {
        checkLibav(libav().avcodec_send_packet(m_context.get(), packet), "Decoding failed");
        while (receiveFrame())
            receive(*m_frame);
    }

    /// Sends a frame, or null at the end, and calls `receive` with the bytes of each packet that is ready.
    template <class Receiver>
    void encode(const AVFrame* frame, Receiver receive)
    {
        checkLibav(tryEncode(frame, receive), "Encoding failed");
    }

    /// As `encode`, but gives back the error with which the encoder refuses `frame` instead of throwing it, and asks
    /// for no further packet once `goesOn` answers false.
    template <class Receiver, class GoesOn = bool (*)()>
    int tryEncode(const AVFrame* frame, Receiver receive, GoesOn goesOn = &always)
    {
        const int result = libav().avcodec_send_frame(m_context.get(), frame);
        if (result < 0)
            return result;
        while (goesOn() && receivePacket())
            receive(Bytes(m_packet->data, static_cast<std::size_t>(m_packet->size)));
        return 0;
    }

private:
    static bool always() { return true; }
    int tryToOpen(AVCodecContext& context, const std::string& options) const;
    LibavPtr<AVCodecContext> copyOnOneThread() const;
    bool receiveFrame();
    bool receivePacket();

    const AVCodec* const m_codec;
    const Role m_role;
    std::atomic<bool> m_damageReported{false};
    LibavPtr<AVCodecContext> m_context;
    LibavPtr<AVFrame> m_frame;
    LibavPtr<AVPacket> m_packet;
};

} // namespace codecs
