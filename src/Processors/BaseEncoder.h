#pragma once

#include "Processors/CodecProcessor.h"

#include <atomic>

namespace Vantrel::Processors {

/// Drives an encoder: hands it one unit an iteration and writes every frame that it hands back. At the end of the
/// input, after an abort, or once it has handed over as many units as a cut of its output keeps, it flushes the
/// encoder over as many iterations as the encoder asks for, and then closes the output: the chain may pause the thread
/// between two of them once the processors downstream are preloaded, before the frames that a codec of many threads
/// holds would overfill what these queue until their output is connected.
class BaseEncoder : public CodecProcessor {
public:
    using CodecProcessor::CodecProcessor;

    bool isAborted() const { return m_aborted; }

    bool nextIteration() override;
    bool attemptToAbort() override;
    std::uint64_t processedEditUnitsCount() override { return m_writtenFramesCount; }

protected:
    /// Receives every unit, in order, and hands frames to `writeSingleCompressedFrame`, now or later.
    virtual void encode(DataIO::ElementUnit&& unit) = 0;
    /// Hands back frames that the codec still holds, as few as it can at a time; true while it may hold more, false
    /// once it holds none. Returns false promptly once `isAborted`.
    virtual bool flush() = 0;

    /// Whether the codec gives a frame for each unit that it takes, as a picture's does, so that a cut of its output
    /// also tells how many units it need take. A sound codec's frames hold other counts of samples than its units.
    virtual bool givesAFrameForEachUnit() const { return true; }

    /// Takes the frames in output order, on the thread that iterates.
    void writeSingleCompressedFrame(DataIO::ElementUnit&& frame);

    std::uint64_t inputUnitsCount() const { return m_inputUnitsCount; }

private:
    std::atomic<bool> m_aborted = false;
    std::uint64_t m_inputUnitsCount = 0;
    std::atomic<std::uint64_t> m_writtenFramesCount = 0;
};

} // namespace Vantrel::Processors
