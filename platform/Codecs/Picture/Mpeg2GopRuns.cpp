#include "platform/Codecs/Picture/Mpeg2GopRuns.h"

#include "platform/Codecs/Engine/StartCodes.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace codecs {
namespace {

constexpr std::uint8_t pictureStartCode = 0x00;
constexpr std::uint8_t sequenceHeaderCode = 0xB3;
constexpr std::uint8_t extensionStartCode = 0xB5;
constexpr std::uint8_t groupStartCode = 0xB8;
constexpr std::uint8_t pictureCodingExtensionId = 8;
constexpr std::uint8_t framePictureStructure = 3;

/// The I and P pictures of a GOP, which the next run's decoder is given again, take some 40% of the GOP's decoding
/// (ffmpeg's, with B pictures skipped and not), so a run spans at least two GOPs of twelve.
constexpr std::size_t leastRunUnits = 24;
/// Beyond this without a sequence header, the next run would cost its decoder too much to prime, and none begins.
constexpr std::size_t mostPrimingUnits = 48;
/// What the caller may give ahead of the decoders, in units, before it waits for a picture.
constexpr std::size_t mostQueuedUnits = 16;
/// Pictures of the oldest run that the caller has yet to take. Where it takes them more slowly than one decoder gives
/// them, that decoder then decodes one for each that it takes, as a single decoder did, rather than several at once,
/// which take the cores from the encoder's lanes in bursts; and the others stop, since they would only hold more.
constexpr std::size_t mostPicturesOfTheOldestRun = 1;
/// Pictures of later runs that wait for the oldest to be out: half a run's, which let two decoders keep the encoders
/// of a 1080 transcode fed as well as a whole run's did, for half the memory.
constexpr std::size_t mostHeldPictures = 12;

LibavPtr<AVPacket> packetOf(Bytes unit, std::int64_t pts)
{
    if (unit.empty() || unit.size() > INT_MAX / 2)
        throw CodecError("A coded frame cannot have " + std::to_string(unit.size()) + " bytes.");
    LibavPtr<AVPacket> packet(libav().av_packet_alloc());
    if (!packet)
        throw std::bad_alloc();
    checkLibav(libav().av_new_packet(packet.get(), static_cast<int>(unit.size())), "No memory for a coded frame");
    std::copy(unit.begin(), unit.end(), packet->data);
    packet->pts = pts;
    return packet;
}

LibavPtr<AVPacket> referenceTo(const AVPacket& packet)
{
    LibavPtr<AVPacket> reference(libav().av_packet_alloc());
    if (!reference)
        throw std::bad_alloc();
    checkLibav(libav().av_packet_ref(reference.get(), &packet), "No memory for a coded frame");
    return reference;
}

} // namespace

Mpeg2UnitHeaders mpeg2HeadersOf(Bytes unit)
{
    Mpeg2UnitHeaders headers;
    bool sequenceHeader = false, groupHeader = false;
    Bytes rest = afterStartCode(unit);
    for (; rest.size() > 4 && rest[0] != pictureStartCode; rest = afterStartCode(rest)) {
        sequenceHeader |= rest[0] == sequenceHeaderCode;
        if (rest[0] == groupStartCode) {
            groupHeader = true;
            headers.closedGop = (rest[4] & 0x40) != 0;
        }
    }
    headers.hasPicture = rest.size() > 4;
    if (!headers.hasPicture)
        return headers;
    headers.pictureType = rest[2] >> 3 & 7;
    headers.sequenceStart = sequenceHeader && groupHeader;
    // ISO/IEC 13818-2 6.2.3: the picture coding extension follows the picture header.
    rest = afterStartCode(rest);
    headers.framePicture = rest.size() > 3 && rest[0] == extensionStartCode &&
                           rest[1] >> 4 == pictureCodingExtensionId && (rest[3] & 3) == framePictureStructure;
    return headers;
}

Mpeg2GopRuns::Decoder::Decoder(unsigned threads) : session(LibavCodec::Mpeg2, LibavSession::Role::Decoder)
{
    session.context().thread_count = static_cast<int>(threads);
    session.open();
}

Mpeg2GopRuns::Mpeg2GopRuns(unsigned decoders, unsigned threadsEach)
{
    for (unsigned i = 0; i < std::max(decoders, 1u); ++i)
        m_decoders.push_back(std::make_unique<Decoder>(threadsEach));
}

Mpeg2GopRuns::~Mpeg2GopRuns()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_workGiven.notify_all();
    for (const auto& decoder : m_decoders)
        if (decoder->thread.joinable())
            decoder->thread.join();
}

std::span<AVFrame* const> Mpeg2GopRuns::push(Bytes unit, std::int64_t pts, const Mpeg2UnitHeaders& headers)
{
    recycleGiven();
    LibavPtr<AVPacket> packet = packetOf(unit, pts);
    m_allFrames &= headers.framePicture;
    m_canPrime &= headers.hasPicture;
    if (!m_current) {
        beginRun(pts, false);
    } else if (headers.sequenceStart && m_allFrames && m_decoders.size() > 1 && m_currentUnits >= leastRunUnits &&
               (headers.closedGop || m_canPrime) && callerWaits()) {
        give(*m_decoders[m_currentDecoder], {Step::EndRun, nullptr, m_current});
        beginRun(pts, !headers.closedGop);
    }
    if (headers.sequenceStart) {
        m_sinceSequenceStart.clear();
        m_canPrime = true;
    }
    if (m_canPrime && m_sinceSequenceStart.size() < mostPrimingUnits) {
        m_sinceSequenceStart.push_back(referenceTo(*packet));
    } else {
        m_sinceSequenceStart.clear();
        m_canPrime = false;
    }
    give(*m_decoders[m_currentDecoder],
         {headers.hasPicture ? Step::Decode : Step::Refuse, std::move(packet), m_current});
    ++m_currentUnits;

    // Waits for room only while no picture is ready: the decoders may be waiting for those to be taken. Until the first
    // picture is out, the caller is held to one unit ahead, as one decoder held it: a caller that wants one picture,
    // as for a head frame, reads no further than that picture needs.
    std::unique_lock lock(m_mutex);
    const std::size_t mostQueued = m_givenAny ? mostQueuedUnits : 1;
    m_changed.wait(lock, [&] {
        collect();
        return m_failure || m_queued < mostQueued || !m_given.empty();
    });
    if (m_failure)
        std::rethrow_exception(m_failure);
    m_givenAny |= !m_given.empty();
    return m_given;
}

std::span<AVFrame* const> Mpeg2GopRuns::drain()
{
    recycleGiven();
    if (m_current)
        give(*m_decoders[m_currentDecoder], {Step::EndRun, nullptr, m_current});
    m_current = nullptr;
    std::unique_lock lock(m_mutex);
    while (!m_failure && !m_runs.empty()) {
        m_changed.wait(lock, [this] { return m_failure || !m_runs.front().pictures.empty() || m_runs.front().ended; });
        collect();
    }
    if (m_failure)
        std::rethrow_exception(m_failure);
    return m_given;
}

void Mpeg2GopRuns::beginRun(std::int64_t firstPts, bool primed)
{
    {
        const std::lock_guard lock(m_mutex);
        m_current = &m_runs.emplace_back(Run{firstPts});
    }
    if (m_currentUnits != 0)
        m_currentDecoder = (m_currentDecoder + 1) % m_decoders.size();
    m_currentUnits = 0;
    if (primed)
        for (LibavPtr<AVPacket>& unit : m_sinceSequenceStart)
            give(*m_decoders[m_currentDecoder], {Step::Prime, std::move(unit), m_current});
    m_sinceSequenceStart.clear();
}

void Mpeg2GopRuns::give(Decoder& decoder, Work work)
{
    {
        const std::lock_guard lock(m_mutex);
        if (work.step != Step::EndRun)
            ++m_queued;
        decoder.input.push_back(std::move(work));
        if (!decoder.thread.joinable())
            decoder.thread = std::thread([this, &decoder] { this->work(decoder); });
    }
    m_workGiven.notify_all();
}

void Mpeg2GopRuns::collect()
{
    bool changed = false;
    while (!m_runs.empty()) {
        Run& oldest = m_runs.front();
        for (; !oldest.pictures.empty(); oldest.pictures.pop_front(), --m_held, changed = true)
            m_given.push_back(oldest.pictures.front());
        if (!oldest.ended)
            break;
        m_runs.pop_front();
        changed = true;
    }
    // Fewer pictures held, or another oldest run, may let a decoder go on.
    if (changed)
        m_workGiven.notify_all();
}

bool Mpeg2GopRuns::callerWaits()
{
    // Where the oldest run's decoder has stopped for the caller, a second one would prime itself and hold pictures for
    // nothing.
    const std::lock_guard lock(m_mutex);
    return m_runs.empty() || m_runs.front().pictures.size() < mostPicturesOfTheOldestRun;
}

bool Mpeg2GopRuns::mayTake(const Work& work) const
{
    // Where the caller takes the oldest run's pictures more slowly than its decoder gives them, more decoders would
    // only hold more of them.
    const Run& oldest = m_runs.front();
    return oldest.pictures.size() < mostPicturesOfTheOldestRun &&
           (work.run == &oldest || m_held < mostHeldPictures + oldest.pictures.size());
}

void Mpeg2GopRuns::recycleGiven()
{
    if (m_given.empty())
        return;
    for (AVFrame* frame : m_given)
        libav().av_frame_unref(frame);
    const std::lock_guard lock(m_mutex);
    m_spare.insert(m_spare.end(), m_given.begin(), m_given.end());
    m_given.clear();
}

AVFrame* Mpeg2GopRuns::spareFrame()
{
    if (m_spare.empty()) {
        m_frames.push_back(allocateFrame());
        return m_frames.back().get();
    }
    AVFrame* frame = m_spare.back();
    m_spare.pop_back();
    return frame;
}

void Mpeg2GopRuns::work(Decoder& decoder)
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_workGiven.wait(lock, [&] {
            return m_stopping || (!m_failure && !decoder.input.empty() && mayTake(decoder.input.front()));
        });
        if (m_stopping)
            return;
        Work work = std::move(decoder.input.front());
        decoder.input.pop_front();
        if (work.step != Step::EndRun)
            --m_queued;
        m_changed.notify_one();
        lock.unlock();

        std::size_t count = 0;
        std::exception_ptr failure;
        try {
            decode(decoder, work, count);
        } catch (...) {
            // It comes to light with a later unit, or as the stream ends, so it names its own.
            failure = work.packet ? std::make_exception_ptr(UnitError(work.packet->pts, currentExceptionText()))
                                  : std::current_exception();
        }
        work.packet.reset();

        lock.lock();
        for (std::size_t i = 0; i < count; ++i) {
            AVFrame* frame = spareFrame();
            libav().av_frame_move_ref(frame, decoder.decoded[i].get());
            work.run->pictures.push_back(frame);
        }
        m_held += count;
        work.run->ended |= work.step == Step::EndRun;
        if (failure && !m_failure)
            m_failure = failure;
        m_changed.notify_one();
    }
}

void Mpeg2GopRuns::decode(Decoder& decoder, const Work& work, std::size_t& count)
{
    // Without a picture, its bytes would be read as the rest of the picture before it.
    if (work.step == Step::Refuse)
        throw CodecError("An edit unit holds no picture.");
    AVCodecContext& context = decoder.session.context();
    context.skip_frame = work.step == Step::Prime ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    decoder.session.decode(work.packet.get(), [&](const AVFrame& frame) {
        // Pictures before the run's first unit are those of the units that primed the decoder.
        if (frame.pts < work.run->firstPts)
            return;
        if (count == decoder.decoded.size())
            decoder.decoded.push_back(allocateFrame());
        checkLibav(libav().av_frame_ref(decoder.decoded[count].get(), &frame), "No memory for a picture");
        ++count;
    });
    if (work.step == Step::EndRun)
        libav().avcodec_flush_buffers(&context);
}

} // namespace codecs
