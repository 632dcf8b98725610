#include "platform/Codecs/Log.h"
#include "platform/Codecs/Picture/AvcUnits.h"
#include "platform/Codecs/Picture/LibavPictures.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

namespace codecs {
namespace {

/// Decodes one unit at a time on a thread of its own, so that the caller hands out the pictures of the unit before
/// meanwhile: the copy of each picture into the caller's buffer, and the first touches of that buffer, then overlap
/// the decoding of the next unit instead of following it on the decoder's one serial path.
class DecodingAhead {
public:
    explicit DecodingAhead(LibavSession& session) : m_session(session) {}

    DecodingAhead(const DecodingAhead&) = delete;
    DecodingAhead& operator=(const DecodingAhead&) = delete;

    /// Waits for the unit at work, whose pictures are then dropped.
    ~DecodingAhead()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    /// Sends `packet` to the decoder on the thread, which takes its pictures. The caller leaves the packet and the
    /// session alone until `finish`. Where the system refuses the thread, the caller decodes each unit itself.
    void start(const AVPacket& packet)
    {
        std::unique_lock lock(m_mutex);
        m_packet = &packet;
        m_busy = true;
        if (!m_thread.joinable() && !m_decodesInHand)
            startThread();
        if (m_decodesInHand) {
            decodeGiven(lock);
            return;
        }
        lock.unlock();
        m_wake.notify_one();
    }

    /// Waits for the unit that was started, if any, and gives its pictures, in the order that the decoder gave them,
    /// until the next call; or throws what its decoding threw.
    std::span<AVFrame* const> finish()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return !m_busy; });
        if (m_failure)
            std::rethrow_exception(std::exchange(m_failure, nullptr));
        for (std::size_t i = 0; i < m_givenCount; ++i)
            libav().av_frame_unref(m_given[i]);
        std::swap(m_given, m_taken);
        m_givenCount = std::exchange(m_takenCount, 0);
        return {m_given.data(), m_givenCount};
    }

private:
    void startThread()
    {
        try {
            m_thread = std::thread([this] { work(); });
        } catch (const std::system_error& refusal) {
            // A process at its limit of threads loses only the overlap.
            log(LogLevel::Warning, "The system refused the thread that decodes ahead (" + refusal.code().message() +
                                       "); the lane's own thread decodes each unit.");
            m_decodesInHand = true;
        }
    }

    void work()
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [this] { return m_stopping || m_packet; });
            if (m_stopping)
                return;
            decodeGiven(lock);
        }
    }

    /// Decodes the packet given with the lock released, and keeps what became of it for `finish`.
    void decodeGiven(std::unique_lock<std::mutex>& lock)
    {
        const AVPacket* packet = std::exchange(m_packet, nullptr);
        lock.unlock();
        std::exception_ptr failure;
        try {
            m_session.decode(packet, [this](const AVFrame& frame) { take(frame); });
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        m_failure = failure;
        m_busy = false;
        m_done.notify_one();
    }

    /// Runs on the thread that decodes, which alone touches the frames that it takes until `finish` hands them over.
    void take(const AVFrame& frame)
    {
        if (m_takenCount == m_taken.size()) {
            m_frames.push_back(allocateFrame());
            m_taken.push_back(m_frames.back().get());
        }
        checkLibav(libav().av_frame_ref(m_taken[m_takenCount], &frame), "No memory for a picture");
        ++m_takenCount;
    }

    LibavSession& m_session;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const AVPacket* m_packet = nullptr;
    bool m_busy = false;
    bool m_stopping = false;
    bool m_decodesInHand = false; ///< The thread was refused.
    std::exception_ptr m_failure;
    std::vector<LibavPtr<AVFrame>> m_frames; ///< Owns all of both lists.
    std::vector<AVFrame*> m_taken;           ///< The thread's, as it decodes.
    std::size_t m_takenCount = 0;
    std::vector<AVFrame*> m_given; ///< The caller's, until the next `finish`.
    std::size_t m_givenCount = 0;
    std::thread m_thread;
};

/// Decodes a stream whose pictures may be reordered, and sees to it that each unit gives exactly one.
///
/// A stream that was cut at an open GOP starts with leading pictures, which refer to what was cut away. Callers count
/// pictures to find their place, so the first good picture is given in their stead.
class ReorderingDecoder : public PictureDecoder {
public:
    /// The pictures of each unit are given during the call for the next one.
    void decode(Bytes unit, PictureSink& sink) final
    {
        const std::span<AVFrame* const> decoded = finishPreviousUnit();
        AVPacket& packet = m_session.packetOf(unit);
        packet.pts = m_unitCount++;
        if (isLeading(packet))
            ++m_leadingCount;
        else
            m_awaited.insert(packet.pts);
        m_ahead.start(packet);
        for (const AVFrame* frame : decoded)
            deliver(*frame, sink);
        if (!m_awaited.empty() && m_unitCount - *m_awaited.begin() > maxDelay)
            throwPictureMissing();
    }

    void drain(PictureSink& sink) final
    {
        if (m_unitCount == 0)
            return;
        for (const AVFrame* frame : finishPreviousUnit())
            deliver(*frame, sink);
        m_session.decode(nullptr, [&](const AVFrame& frame) { deliver(frame, sink); });
        if (!m_awaited.empty() || m_leadingCount != 0)
            throwPictureMissing();
    }

protected:
    ReorderingDecoder(LibavCodec codec, unsigned threads) : m_session(codec, LibavSession::Role::Decoder)
    {
        m_session.context().thread_count = static_cast<int>(threads);
    }

    /// Sees every unit before the decoder does, and throws for one that is no picture. The first has a `pts` of 0.
    virtual bool isLeading(const AVPacket& packet) = 0;

    [[noreturn]] static void throwNoPicture() { throw CodecError("An edit unit holds no picture."); }
    [[noreturn]] static void throwNoIntraStart() { throw CodecError("The stream does not start with an I picture."); }

    LibavSession m_session;

private:
    /// More units than reordering and threads together can hold a picture back.
    static constexpr std::int64_t maxDelay = 128;

    /// The pictures of the unit that is decoded ahead; its failure names it, and not the unit of the call.
    std::span<AVFrame* const> finishPreviousUnit()
    {
        try {
            return m_ahead.finish();
        } catch (const std::exception& failure) {
            throw UnitError(failure.what(), static_cast<std::uint64_t>(m_unitCount - 1));
        }
    }

    void deliver(const AVFrame& frame, PictureSink& sink)
    {
        if (m_awaited.erase(frame.pts) == 0)
            return;
        if (m_leadingCount != 0)
            log(LogLevel::Info, "The stream starts with an open GOP; its first picture stands in for " +
                                    std::to_string(m_leadingCount) + " that cannot be decoded.");
        const Pixels::ImageView image = viewOf(frame);
        const Pixels::Scan scan = !frame.interlaced_frame ? Pixels::Scan::Progressive
                                  : frame.top_field_first ? Pixels::Scan::TopFieldFirst
                                                          : Pixels::Scan::BottomFieldFirst;
        for (; m_leadingCount != 0; --m_leadingCount)
            sink.frame(image, scan);
        sink.frame(image, scan);
    }

    [[noreturn]] void throwPictureMissing() const
    {
        throw CodecError("Edit unit " + std::to_string(m_awaited.empty() ? 0 : *m_awaited.begin()) +
                         " of the stream gave no picture.");
    }

    std::int64_t m_unitCount = 0;
    unsigned m_leadingCount = 0;
    std::set<std::int64_t> m_awaited;
    /// Ends before the session, which its thread uses.
    DecodingAhead m_ahead{m_session};
};

class Mpeg2Decoder final : public ReorderingDecoder {
public:
    explicit Mpeg2Decoder(unsigned threads) : ReorderingDecoder(LibavCodec::Mpeg2, threads) { m_session.open(); }

private:
    static constexpr std::uint8_t pictureStartCode = 0x00;
    static constexpr std::uint8_t sequenceHeaderCode = 0xB3;
    static constexpr std::uint8_t groupStartCode = 0xB8;
    enum PictureCodingType { intra = 1, bidirectional = 3 };

    bool isLeading(const AVPacket& packet) override
    {
        bool closedGop = false;
        bool hasSequenceHeader = false;
        Bytes rest = afterStartCode({packet.data, static_cast<std::size_t>(packet.size)});
        for (; rest.size() > 4 && rest[0] != pictureStartCode; rest = afterStartCode(rest)) {
            closedGop |= rest[0] == groupStartCode && (rest[4] & 0x40) != 0;
            hasSequenceHeader |= rest[0] == sequenceHeaderCode;
        }
        if (rest.size() <= 4)
            throwNoPicture();

        const int type = rest[2] >> 3 & 7;
        if (packet.pts == 0) {
            // Where a cut starts at a GOP that has none, its reader gives the one in force there.
            if (!hasSequenceHeader)
                throw CodecError("The stream does not start with a sequence header, without which its pictures "
                                 "cannot be decoded.");
            if (type != intra)
                throwNoIntraStart();
            m_inOpenStart = !closedGop;
            return false;
        }
        m_inOpenStart &= type == bidirectional;
        return m_inOpenStart;
    }

    bool m_inOpenStart = false;
};

class AvcDecoder final : public ReorderingDecoder {
public:
    AvcDecoder(bool intraOnly, unsigned threads) : ReorderingDecoder(LibavCodec::Avc, threads), m_intraOnly(intraOnly)
    {
    }

private:
    bool isLeading(const AVPacket& packet) override
    {
        const auto slice = firstSliceOf({packet.data, static_cast<std::size_t>(packet.size)});
        if (!slice)
            throwNoPicture();
        if (packet.pts == 0)
            start(packet, slice->isIDR());
        else if (m_parser && (slice->isIDR() || orderCountOf(packet) >= m_firstOrderCount))
            m_parser.reset();
        return packet.pts != 0 && m_parser;
    }

    void start(const AVPacket& packet, bool isIdr)
    {
        AVCodecContext& context = m_session.context();
        // Otherwise the depth of reordering is learnt on the way, at the cost of pictures.
        if (!m_intraOnly)
            context.strict_std_compliance = FF_COMPLIANCE_STRICT;
        context.flags2 |= AV_CODEC_FLAG2_SHOW_ALL;
        if (!isIdr && !m_intraOnly) {
            // The first pictures name references that were cut away, which is no damage.
            context.err_recognition = 0;
            m_parser.reset(libav().av_parser_init(context.codec_id));
            if (!m_parser)
                throw CodecError("The installed libavcodec lacks the AVC parser.");
            m_parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
            m_firstOrderCount = orderCountOf(packet);
            if (m_parser->pict_type != AV_PICTURE_TYPE_I)
                throwNoIntraStart();
        }
        m_session.open();
    }

    int orderCountOf(const AVPacket& packet)
    {
        std::uint8_t* whole = nullptr;
        int size = 0;
        libav().av_parser_parse2(m_parser.get(), &m_parsing.context(), &whole, &size, packet.data, packet.size,
                                 AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        return m_parser->output_picture_number;
    }

    const bool m_intraOnly;
    /// Exists until the leading pictures are over. It writes to a context, which must not be the decoder's.
    LibavPtr<AVCodecParserContext> m_parser;
    LibavSession m_parsing{LibavCodec::Avc, LibavSession::Role::Decoder};
    int m_firstOrderCount = 0;
};

} // namespace

PictureDecoder_ptr createLongGopDecoder(const CodedPictureFormat& format, unsigned threads)
{
    if (format.codec == PictureCodec::Mpeg2)
        return std::make_unique<Mpeg2Decoder>(threads);
    return std::make_unique<AvcDecoder>(format.codec == PictureCodec::AvcIntra, threads);
}

} // namespace codecs
