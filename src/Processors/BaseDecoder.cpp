/*
 * Runs the decoding loop and filters what the decoder hands back. One count of decoded frames
 * settles the pre-charge, another of written frames the duration, and a refresh resets both under
 * the mutex that an iteration holds.
 */
#include "Processors/BaseDecoder.h"

#include "Core/TimeUtils.h"
#include "DataIO/ElementUnitSink.h"
#include "Kiv/Assert.h"
#include "Model/EssenceTrackInfo.h"

#include <algorithm>
#include <utility>

namespace Vantrel::Processors {

namespace {

std::uint64_t preChargeFrames(const EssenceTrackInfo& inputTrackInfo)
{
    KIV_ENFORCE(inputTrackInfo.m_framePreCharge.has_value(), InvalidValue,
                L"BaseDecoder: Frame precharge was not set in input track");
    // A negative pre-charge becomes 0; turned into an unsigned count as it is, it would be huge
    // and drop every frame.
    return std::max(0LL, Core::convertSecondsToUnits(*inputTrackInfo.m_framePreCharge, inputTrackInfo.m_editRate));
}

} // namespace

BaseDecoder::BaseDecoder(const MediaSessionInternal& session, EssenceTrackInfo_const_ptr inputTrackInfo)
    : CodecProcessor(session, inputTrackInfo), m_preCharge(preChargeFrames(*inputTrackInfo))
{
}

bool BaseDecoder::nextIteration()
{
    const std::lock_guard lock(m_iterationMutex);
    if (auto unit = m_aborted ? std::nullopt : readInputUnit()) {
        ++m_inputUnitsCount;
        decode(std::move(*unit));
        return true;
    }
    flush();
    outputSink().close();
    return false;
}

bool BaseDecoder::attemptToAbort()
{
    // Takes no lock, so an abort need not wait for a running iteration; the next one sees the flag
    // and flushes instead of reading.
    m_aborted = true;
    return true;
}

void BaseDecoder::writeSingleUncompressedFrame(DataIO::ElementUnit&& frame)
{
    // With a pre-charge of 2 and a duration of 3, frames 1 and 2 are dropped, 3 to 5 are written,
    // and the sixth sets `m_finished`.
    if (++m_decodedFramesCount <= m_preCharge)
        return;
    if (m_duration >= 1 && std::cmp_greater_equal(m_writtenFramesCount.load(), m_duration)) {
        m_finished = true;
        return;
    }
    outputSink().write(std::move(frame));
    ++m_writtenFramesCount;
}

void BaseDecoder::notifyRefresh(EssenceTrackInfo_const_ptr newInputTrackInfo)
{
    const std::lock_guard lock(m_iterationMutex);
    m_preCharge = preChargeFrames(*newInputTrackInfo);
    m_decodedFramesCount = 0;
    m_writtenFramesCount = 0;
    m_finished = false;
}

} // namespace Vantrel::Processors
