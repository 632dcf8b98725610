#pragma once

#include "Processors/CodecProcessor.h"

#include <atomic>

namespace Vantrel::Processors {

/// Drives an encoder: hands it one unit an iteration and writes every frame that it hands back. At the end of the
/// input, or after an abort, it flushes the encoder and closes the output.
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
    /// Hands back the frames that the codec still holds. Returns promptly once `isAborted`.
    virtual void flush() = 0;

    /// Takes the frames in output order, on the thread that iterates.
    void writeSingleCompressedFrame(DataIO::ElementUnit&& frame);

    std::uint64_t inputUnitsCount() const { return m_inputUnitsCount; }

private:
    std::atomic<bool> m_aborted = false;
    std::uint64_t m_inputUnitsCount = 0;
    std::atomic<std::uint64_t> m_writtenFramesCount = 0;
};

} // namespace Vantrel::Processors
