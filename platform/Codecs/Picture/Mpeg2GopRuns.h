#pragma once

#include "platform/Codecs/Engine/Libav.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace codecs {

/// What the headers of an MPEG-2 edit unit say, up to its first picture's coding extension.
struct Mpeg2UnitHeaders {
    bool hasPicture = false;
    int pictureType = 0;        ///< The first picture's picture_coding_type.
    bool sequenceStart = false; ///< A sequence header and a GOP header come before the picture.
    bool closedGop = false;
    bool framePicture = false; ///< Its picture coding extension codes a frame rather than one field.
};

inline constexpr int mpeg2IntraPicture = 1;
inline constexpr int mpeg2BidirectionalPicture = 3;

Mpeg2UnitHeaders mpeg2HeadersOf(Bytes unit);

/// Decodes an MPEG-2 stream in runs of GOPs, each run on the next of several decoders in turn, so that the decoding of
/// a long-GOP stream, which one decoder does picture by picture, keeps up with encoders that code many pictures at a
/// time; and gives the pictures in the order of display.
///
/// A run begins at an I picture after a sequence header and a GOP header, once the run before has some units. What
/// each run shows follows all that the run before shows, but the B pictures that lead an open GOP refer to the last I
/// or P picture of the run before. So the run's decoder is first given the units of the run before from its last
/// sequence header on, with its B pictures read and not decoded (no picture refers to one), and drops their pictures:
/// each I and P picture then comes out as one decoder would have decoded it. A run whose first GOP is closed needs
/// none of that. At the end of its run a decoder gives out the picture that it still holds, and starts afresh. Runs
/// begin only while every picture has been a frame, and a stream without sequence headers after its first is one run;
/// nor does one begin while the caller takes pictures more slowly than one decoder gives them.
///
/// The caller's thread hands out the units; each decoder decodes on a thread of its own, at most a few runs ahead of
/// the oldest run whose pictures are not all out.
class Mpeg2GopRuns {
public:
    /// `decoders` of libavcodec, each decoding on `threadsEach` threads. With one, it decodes ahead of the caller.
    Mpeg2GopRuns(unsigned decoders, unsigned threadsEach);
    ~Mpeg2GopRuns();

    Mpeg2GopRuns(const Mpeg2GopRuns&) = delete;
    Mpeg2GopRuns& operator=(const Mpeg2GopRuns&) = delete;

    /// Takes the next unit in coded order, whose picture gets `pts`, and gives the pictures of earlier units that are
    /// ready, in the order of display, until the next call; or throws what their decoding threw. Waits while many
    /// units wait to be decoded and no picture is ready. A unit without a picture fails as its turn to be decoded
    /// comes, which a caller that wants only the pictures before it may never see, as with one decoder.
    std::span<AVFrame* const> push(Bytes unit, std::int64_t pts, const Mpeg2UnitHeaders& headers);

    /// Waits for the pictures of every unit pushed and gives those not yet given, in the order of display.
    std::span<AVFrame* const> drain();

private:
    /// A run's units, as they are pushed, and its pictures until they are given.
    struct Run {
        std::int64_t firstPts = 0;
        std::deque<AVFrame*> pictures;
        bool ended = false; ///< Its decoder has given all its pictures.
    };

    enum class Step { Prime, Decode, Refuse, EndRun };

    struct Work {
        Step step = Step::Decode;
        LibavPtr<AVPacket> packet;
        Run* run = nullptr;
    };

    struct Decoder {
        explicit Decoder(unsigned threads);
        LibavSession session;
        std::deque<Work> input;
        std::vector<LibavPtr<AVFrame>> decoded; ///< Its thread's, as it decodes one unit.
        std::thread thread;
    };

    void beginRun(std::int64_t firstPts, bool primed);
    void give(Decoder& decoder, Work work);
    void collect();
    bool callerWaits();
    bool mayTake(const Work& work) const;
    void recycleGiven();
    void work(Decoder& decoder);
    void decode(Decoder& decoder, const Work& work, std::size_t& count);
    AVFrame* spareFrame();

    std::vector<std::unique_ptr<Decoder>> m_decoders;

    // The caller's, as it pushes.
    Run* m_current = nullptr;
    std::size_t m_currentDecoder = 0;
    std::size_t m_currentUnits = 0;
    std::vector<LibavPtr<AVPacket>> m_sinceSequenceStart; ///< Each a reference to a unit already given.
    bool m_canPrime = false;
    bool m_allFrames = true;
    bool m_givenAny = false;
    std::vector<AVFrame*> m_given;

    std::mutex m_mutex;
    std::condition_variable m_workGiven; ///< For the decoders.
    std::condition_variable m_changed;   ///< For the caller.
    std::deque<Run> m_runs;              ///< The oldest first, until all its pictures are given.
    std::size_t m_queued = 0;            ///< Units given to decoders and not yet taken.
    std::size_t m_held = 0;              ///< Pictures in `m_runs`.
    std::exception_ptr m_failure;
    bool m_stopping = false;
    std::vector<LibavPtr<AVFrame>> m_frames; ///< Owns every frame of the runs, of `m_given` and of `m_spare`.
    std::vector<AVFrame*> m_spare;
};

} // namespace codecs
