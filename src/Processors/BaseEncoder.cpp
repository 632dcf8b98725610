#include "Processors/BaseEncoder.h"

#include "DataIO/ElementUnitSink.h"

namespace Vantrel::Processors {

bool BaseEncoder::nextIteration()
{
    if (auto unit = m_aborted ? std::nullopt : readInputUnit()) {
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
