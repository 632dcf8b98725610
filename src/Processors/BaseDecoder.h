#pragma once

#include "Processors/CodecProcessor.h"

#include <atomic>
#include <mutex>

namespace Vantrel::Processors {

/// Drives a decoder: hands it one unit an iteration, and of the frames that it hands back drops those of the
/// pre-charge and those beyond the duration. At the end of the input, or after an abort, it flushes the decoder and
/// closes the output.
class BaseDecoder : public CodecProcessor {
public:
    /// Throws `InvalidValue` for a track without a frame pre-charge.
    BaseDecoder(const MediaSessionInternal& session, EssenceTrackInfo_const_ptr inputTrackInfo);

    /// The number of leading frames to drop, in place of what the input track says.
    void setPreCharge(std::uint64_t frames) { m_preCharge = frames; }
    /// The most frames to write; below 1 there is no limit.
    void setDuration(std::int64_t frames) { m_duration = frames; }

    /// Whether a frame beyond the duration has come, so that decoding more is of no use until the next refresh.
    bool finished() const { return m_finished; }
    bool isAborted() const { return m_aborted; }

    bool nextIteration() override;
    bool attemptToAbort() override;
    std::uint64_t processedEditUnitsCount() override { return m_writtenFramesCount; }

protected:
    /// Receives every unit, in order, and hands frames to `writeSingleUncompressedFrame`, now or later.
    virtual void decode(DataIO::ElementUnit&& unit) = 0;
    /// Hands back the frames that the codec still holds. Returns promptly once `isAborted` or `finished`.
    virtual void flush() = 0;

    /// Takes the frames in output order, on the thread that iterates.
    void writeSingleUncompressedFrame(DataIO::ElementUnit&& frame);

    /// Starts counting anew. An override clears its codec first and then calls this.
    void notifyRefresh(EssenceTrackInfo_const_ptr newInputTrackInfo) override;

    std::uint64_t inputUnitsCount() const { return m_inputUnitsCount; }

private:
    std::uint64_t m_inputUnitsCount = 0;
    std::uint64_t m_decodedFramesCount = 0;
    std::atomic<std::uint64_t> m_writtenFramesCount = 0;
    std::int64_t m_duration = -1;
    std::uint64_t m_preCharge;
    std::atomic<bool> m_aborted = false;
    std::atomic<bool> m_finished = false;
    std::mutex m_iterationMutex; ///< Keeps a refresh out of an iteration.
};

} // namespace Vantrel::Processors
