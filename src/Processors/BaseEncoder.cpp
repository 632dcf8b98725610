#include "Processors/BaseEncoder.h"

#include "DataIO/ElementUnitSink.h"

namespace Vantrel::Processors {

bool BaseEncoder::nextIteration()
{
    // An encoder that looks ahead, as x264 does for long GOPs, would otherwise code all that a cancel left in its
    // queue before it gave back the last frame that the target keeps.
    const bool inputDone = m_aborted || (givesAFrameForEachUnit() && hasTakenAllThatTheCutKeeps(m_inputUnitsCount));
    if (auto unit = inputDone ? std::nullopt : readInputUnit()) {
        ++m_inputUnitsCount;
        encode(std::move(*unit));
        return true;
    }
    if (flush())
        return true;
    outputSink().close();
    return false;
}

bool BaseEncoder::attemptToAbort()
{
    m_aborted = true;
    return true;
}

void BaseEncoder::writeSingleCompressedFrame(DataIO::ElementUnit&& frame)
{
    ++m_writtenFramesCount;
    outputSink().write(std::move(frame));
}

} // namespace Vantrel::Processors
