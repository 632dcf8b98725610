/*
 * Feeds the units of one picture track through an `AVCIntraRewriter` and writes what comes back to
 * the output sink. Until the stream's kind is known and a sink is connected, `write()` queues the
 * units; later calls empty the queue before the new unit, which keeps the order. The first units
 * are inspected as they are queued, to decide whether headers are replaced or the track is
 * announced as XAVC. A close without a sink is remembered and carried out once one is connected.
 */
#include "Processors/Fixers/AVC/AVCIntraNormalizerProcessor.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/TrackCast.h"

namespace Vantrel::Processors {
namespace {

bool has1080Lines(const PictureTrackInfo& track)
{
    const SignalStandard signal = PictureTrackInfoHandler::signalStandard(track);
    return signal == SignalStandard::kSS_1080_I || signal == SignalStandard::kSS_1080_P;
}

PictureTrackInfo::PictureEssenceEncoding asXAVC(PictureTrackInfo::PictureEssenceEncoding encoding)
{
    using enum PictureTrackInfo::PictureEssenceEncoding;
    switch (encoding) {
    case ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_50: return ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_50;
    case ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100: return ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_100;
    // Other encodings come back as they are, so a track already changed to XAVC can go through
    // again.
    default: return encoding;
    }
}

} // namespace

AVCIntraNormalizerProcessor::AVCIntraNormalizerProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                                         const UpstreamControls& controls,
                                                         const PictureTrackInfo_const_ptr& track,
                                                         NormalizerMode normalizerMode,
                                                         BufferHandlingMode bufferHandlingMode,
                                                         bool xavcOnHeaderMismatch, bool countSlices)
    : SingleTrackProcessor(session, name, controls, track,
                           {.inputSuffix = L"_input",
                            .outputSuffix = L"_output",
                            .wrongOutputIndex = L"Passed track index is out of bounds"}),
      m_rewriter(*track, normalizerMode, bufferHandlingMode, countSlices), m_has1080Lines(has1080Lines(*track)),
      m_xavcOnHeaderMismatch(xavcOnHeaderMismatch)
{
}

void AVCIntraNormalizerProcessor::write(DataIO::ElementUnit&& unit)
{
    DataIO::ElementUnitSink* sink = outputSink();
    if (!m_preloaded || !sink)
        return enqueue(unit.extractContiguousBuffer());

    m_refreshPending = false;
    flushQueue(*sink);
    process(unit.extractContiguousBuffer(), *sink);
}

void AVCIntraNormalizerProcessor::enqueue(DataIO::Slice editUnit)
{
    // Done even when the unit will only wait: a payload that cannot be read throws here and does
    // not enter the queue. `processNextSlice()` analyses the unit again when it leaves.
    const AVCEditUnitInfo info = m_rewriter.analyze(editUnit);
    // The limit applies only after preloading: 15 units may wait then, and the 16th throws. While
    // the stream's kind is still open, the queue may grow past that.
    KIV_ENFORCE(
        !m_preloaded || m_preloadedData.slice_count() < MAX_PRELOAD_SLICE_COUNT, InvalidState,
        L"AVCIntraNormalizerProcessor received too much input data while no output track sink had been connected.");
    const bool preloaded = m_preloaded || inspectStart(editUnit, info);
    m_preloadedData.push_back(std::move(editUnit));
    // Set after the unit is queued, because `isPreloaded()` then lets an output be connected, and
    // the unit must be there to be flushed.
    m_preloaded = preloaded;
}

bool AVCIntraNormalizerProcessor::inspectStart(const DataIO::Slice& editUnit, const AVCEditUnitInfo& info)
{
    if (!m_has1080Lines)
        return true;
    // A picture without both parameter sets settles the matter, with no header to judge; a unit
    // with neither a picture nor both sets leaves the preload open.
    if (!info.m_hasSPS || !info.m_hasPPS)
        return info.m_pictureDataOffset >= 0;

    const AVCIntraRewriter::HeaderKind header = m_rewriter.classifyHeader(editUnit);
    if (header == AVCIntraRewriter::HeaderKind::WithoutStopBit) {
        VANTREL_LOG_WARN(L"Found hard-coded AVC-Intra header without rbsp_trailing_bit.");
        m_rewriter.replaceHardCodedHeaders();
    } else if (header == AVCIntraRewriter::HeaderKind::Other && m_xavcOnHeaderMismatch) {
        VANTREL_LOG_WARN(
            L"Payload of media signaled as AVC-Intra does not match the expected SPS/PPS headers. It will be "
            L"written as XAVC media.");
        m_rewriter.setMode(NormalizerMode::NORMALIZER_MODE_HEADERS_ON_ALL_EDIT_UNITS);
        changeStreamSignalingToXAVC();
    }
    return true;
}

void AVCIntraNormalizerProcessor::changeStreamSignalingToXAVC()
{
    m_signalledAsXAVC = true;
    const PictureTrackInfo_ptr track = qv_track_cast<PictureTrackInfo>(pushOutput().trackInfo(0))->clone();
    track->m_pictureEssenceEncoding = asXAVC(track->m_pictureEssenceEncoding);
    describeOutput(track);
}

void AVCIntraNormalizerProcessor::flushQueue(DataIO::ElementUnitSink& sink)
{
    if (m_refreshPending)
        m_preloadedData.clear();
    while (!m_preloadedData.empty())
        process(m_preloadedData.pop_front(), sink);
}

void AVCIntraNormalizerProcessor::process(DataIO::Slice editUnit, DataIO::ElementUnitSink& sink)
{
    if (std::optional<DataIO::ElementUnit> unit = m_rewriter.processNextSlice(std::move(editUnit)))
        sink.write(std::move(*unit));
}

void AVCIntraNormalizerProcessor::close()
{
    if (DataIO::ElementUnitSink* sink = outputSink(); sink && !sink->closed()) {
        flushQueue(*sink);
        sink->close();
    }
    // Without a sink the queue stays filled; `onOutputConnected()` sees this flag and calls
    // `close()` again to flush it. The flag also makes `isPreloaded()` true, so a stream that
    // ended before its kind was known can still be given a sink.
    m_closed = true;
}

bool AVCIntraNormalizerProcessor::closed() const
{
    const DataIO::ElementUnitSink* sink = outputSink();
    return sink ? sink->closed() : m_closed.load();
}

void AVCIntraNormalizerProcessor::validateOutputSink(const DataIO::ElementUnitSink_ptr& sink) const
{
    KIV_ENFORCE(sink != nullptr, InvalidValue, L"Passing zero track sink is not allowed");
    KIV_ENFORCE(isPreloaded(), InvalidState,
                L"Cannot connect output track sink before AVCIntraNormalizerProcessor is preloaded.");
}

void AVCIntraNormalizerProcessor::onOutputConnected()
{
    if (m_closed)
        close();
}

void AVCIntraNormalizerProcessor::notifyRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr track)
{
    // The base class takes the new track first; the XAVC signalling is then applied anew to what
    // the output announces.
    SingleTrackProcessor::notifyRefresh(trackIndex, std::move(track));
    if (m_signalledAsXAVC)
        changeStreamSignalingToXAVC();
    m_refreshPending = true;
    // The first IDR picture after the refresh is not compared with the last one before it.
    m_rewriter.restart();
}

} // namespace Vantrel::Processors
