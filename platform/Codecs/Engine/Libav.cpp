#include "platform/Codecs/Engine/Libav.h"

#include "platform/Codecs/Log.h"
#include "platform/Machine/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <mutex>
#include <new>
#include <set>

namespace codecs {
namespace {

struct CodecNames {
    LibavCodec codec;
    const char* decoder;
    const char* encoder;
};

constexpr CodecNames codecNames[] = {
    {LibavCodec::Aac, "aac", "aac"},
    {LibavCodec::Avc, "h264", "libx264"},
    {LibavCodec::Dv, "dvvideo", "dvvideo"},
    {LibavCodec::Exr, "exr", "exr"},
    {LibavCodec::Layer2, "mp2float", "mp2"},
    {LibavCodec::Layer3, "mp3float", "libmp3lame"},
    {LibavCodec::Mpeg2, "mpeg2video", "mpeg2video"},
    {LibavCodec::ProRes, "prores", "prores_ks"},
    {LibavCodec::Vc3, "dnxhd", "dnxhd"},
};

/// Keeps a hostile header from making a decoder allocate without bound; 8K needs a quarter of it.
constexpr std::int64_t maxDecodedPixels = 1 << 27;

template <class T>
T* allocated(T* object)
{
    if (!object)
        throw std::bad_alloc();
    return object;
}

/// The damage flags of the living sessions. A context's `opaque` points to its flag, unless the host made the context.
class DamageFlags {
public:
    static DamageFlags& instance()
    {
        // Never destroyed: libav may log while the process ends.
        static DamageFlags& flags = *new DamageFlags;
        return flags;
    }

    void add(std::atomic<bool>& flag)
    {
        const std::lock_guard lock(m_mutex);
        m_flags.insert(&flag);
    }

    void remove(std::atomic<bool>& flag)
    {
        const std::lock_guard lock(m_mutex);
        m_flags.erase(&flag);
    }

    void raise(void* opaque)
    {
        const std::lock_guard lock(m_mutex);
        if (m_flags.contains(opaque))
            *static_cast<std::atomic<bool>*>(opaque) = true;
    }

private:
    std::mutex m_mutex;
    std::set<void*> m_flags;
};

/// With frame threads, libavcodec 5 loses the error flags of reordered AVC pictures; only its log tells of them.
bool reportsDamage(void* source, std::string_view format)
{
    return source && *static_cast<const AVClass**>(source) == libav().avcodec_get_class() &&
           (format.starts_with("concealing ") || format.starts_with("error while decoding MB"));
}

void onLibavMessage(void* source, int level, const char* format, va_list arguments) noexcept
{
    if (level > AV_LOG_INFO)
        return;
    if (reportsDamage(source, format))
        DamageFlags::instance().raise(static_cast<AVCodecContext*>(source)->opaque);

    char text[512];
    int withPrefix = 1;
    libav().av_log_format_line2(source, level, format, arguments, text, sizeof text, &withPrefix);
    std::string_view line(text);
    if (line.ends_with('\n'))
        line.remove_suffix(1);
    // What is an error to libav fails a call, which is logged as one, or is put up with.
    log(level <= AV_LOG_ERROR ? LogLevel::Warning : LogLevel::Debug, line);
}

/// Holds libav's one log callback from the first use of a codec until this library is unloaded.
struct LogRedirection {
    LogRedirection() { libav().av_log_set_callback(onLibavMessage); }
    ~LogRedirection() { libav().av_log_set_callback(libav().av_log_default_callback); }
};

const AVCodec* findCodec(LibavCodec codec, LibavSession::Role role)
{
    const CodecNames& names = *std::find_if(std::begin(codecNames), std::end(codecNames),
                                            [codec](const CodecNames& row) { return row.codec == codec; });
    const bool decoder = role == LibavSession::Role::Decoder;
    if (const AVCodec* found = decoder ? libav().avcodec_find_decoder_by_name(names.decoder)
                                       : libav().avcodec_find_encoder_by_name(names.encoder))
        return found;
    throw CodecError(std::string("The installed libavcodec lacks ") + (decoder ? names.decoder : names.encoder) + '.');
}

bool isWaitingOrDone(int result)
{
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF;
}

} // namespace

LibavPtr<AVFrame> allocateFrame()
{
    return LibavPtr<AVFrame>(allocated(libav().av_frame_alloc()));
}

std::string reasonOf(int result)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    libav().av_strerror(result, text, sizeof text);
    return text;
}

void checkLibav(int result, const char* action)
{
    if (result >= 0)
        return;
    std::string reason = reasonOf(result);
    // Codecs return a bare -1 where something inside them failed, mostly memory or a thread that they could not
    // have, which reads as EPERM's "Operation not permitted": nothing was refused for want of a permission.
    if (result == AVERROR(EPERM))
        reason = "the codec failed inside, where it could not have the memory or a thread that it needs";
    // An external library's failure is likewise mostly its memory.
    if (const std::string limit = Machine::addressSpaceLimit();
        !limit.empty() && (result == AVERROR(EPERM) || result == AVERROR(ENOMEM) || result == AVERROR_EXTERNAL))
        reason += ' ' + limit;
    throw CodecError(std::string(action) + ": " + reason + '.');
}

LibavSession::LibavSession(LibavCodec codec, Role role)
    : m_codec(findCodec(codec, role)), m_role(role), m_context(allocated(libav().avcodec_alloc_context3(m_codec))),
      m_frame(allocateFrame()), m_packet(allocated(libav().av_packet_alloc()))
{
    static const LogRedirection redirection;
    m_context->opaque = &m_damageReported;
    m_context->thread_count = 1;
    m_context->max_pixels = maxDecodedPixels;
    if (role == Role::Decoder)
        m_context->err_recognition = AV_EF_EXPLODE;
    DamageFlags::instance().add(m_damageReported);
}

LibavSession::~LibavSession()
{
    DamageFlags::instance().remove(m_damageReported);
}

void LibavSession::open(const std::string& options)
{
    int result = tryToOpen(*m_context, options);
    const bool onThreads = m_context->thread_count != 1;
    // libavcodec opens no decoder whose frame threads it cannot all have, as at a process's limit of threads. A
    // decoder gives the same pictures on any number.
    if (result == AVERROR(EAGAIN) && m_role == Role::Decoder && onThreads) {
        log(LogLevel::Warning, "The system refused the threads of the " + std::string(m_codec->name) + " decoder (" +
                                   reasonOf(result) + "); it decodes on one.");
        m_context = copyOnOneThread();
        result = tryToOpen(*m_context, options);
    }
    // An encoder's stream may differ on other threads, so that one fails; libx264 gives no reason, and one that opens
    // on one thread was refused its threads, or the memory for them, and not its settings.
    if (result < 0 && m_role == Role::Encoder && onThreads && tryToOpen(*copyOnOneThread(), options) >= 0)
        throw LimitReached("The " + std::string(m_codec->name) + " encoder cannot have its " +
                           std::to_string(m_context->thread_count) + " threads (" + reasonOf(result) +
                           "), though it opens on one: the process is at its limit of threads, or of memory for them.");
    checkLibav(result, "The codec cannot be opened");
}

int LibavSession::tryToOpen(AVCodecContext& context, const std::string& options) const
{
    AVDictionary* dictionary = nullptr;
    int result = libav().av_dict_parse_string(&dictionary, options.c_str(), "=", ";", 0);
    if (result >= 0)
        result = libav().avcodec_open2(&context, m_codec, &dictionary);
    if (result >= 0 && libav().av_dict_count(dictionary) != 0)
        result = AVERROR_OPTION_NOT_FOUND;
    libav().av_dict_free(&dictionary);
    return result;
}

// A context that failed to open may not be opened again; a new one takes the fields that its options hold, and
// those that are no options.
LibavPtr<AVCodecContext> LibavSession::copyOnOneThread() const
{
    LibavPtr<AVCodecContext> copy(allocated(libav().avcodec_alloc_context3(m_codec)));
    checkLibav(libav().av_opt_copy(copy.get(), m_context.get()), "The codec cannot be opened again");
    copy->opaque = m_context->opaque;
    copy->codec_tag = m_context->codec_tag;
    copy->thread_count = 1;
    return copy;
}

AVPacket& LibavSession::packetOf(Bytes bytes)
{
    if (bytes.empty() || bytes.size() > INT_MAX / 2)
        throw CodecError("A coded frame cannot have " + std::to_string(bytes.size()) + " bytes.");
    libav().av_packet_unref(m_packet.get());
    checkLibav(libav().av_new_packet(m_packet.get(), static_cast<int>(bytes.size())), "No memory for a coded frame");
    std::copy(bytes.begin(), bytes.end(), m_packet->data);
    return *m_packet;
}

bool LibavSession::receiveFrame()
{
    const int result = libav().avcodec_receive_frame(m_context.get(), m_frame.get());
    if (!isWaitingOrDone(result))
        checkLibav(result, "Decoding failed");
    if (m_damageReported || (result == 0 && m_frame->decode_error_flags != 0))
        throw CodecError("Decoding failed: the essence is damaged.");
    return result == 0;
}

bool LibavSession::receivePacket()
{
    const int result = libav().avcodec_receive_packet(m_context.get(), m_packet.get());
    if (!isWaitingOrDone(result))
        checkLibav(result, "Encoding failed");
    return result == 0;
}

} // namespace codecs
