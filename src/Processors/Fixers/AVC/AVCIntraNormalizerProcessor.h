#pragma once

#include "Processors/Fixers/AVC/AVCIntraRewriter.h"
#include "Processors/SingleTrackProcessor.h"

#include <atomic>

namespace Vantrel::Processors {

/// Puts an AVC-Intra or XAVC-Intra track through an `AVCIntraRewriter`.
///
/// It preloads until it has seen the stream's first header or picture, because a 1080-line stream whose header is not
/// that of RP 2027 may have to be announced as XAVC. Units wait in a short queue until the output is connected.
class AVCIntraNormalizerProcessor final : public SingleTrackProcessor, public PreloadControl {
public:
    using NormalizerMode = AVCIntraNormalizerMode;
    using BufferHandlingMode = AVCIntraBufferHandlingMode;

    static constexpr std::size_t MAX_PRELOAD_SLICE_COUNT = 15;

    AVCIntraNormalizerProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                const UpstreamControls& controls, const PictureTrackInfo_const_ptr& track,
                                NormalizerMode normalizerMode, BufferHandlingMode bufferHandlingMode,
                                bool xavcOnHeaderMismatch, bool countSlices);

    const PreloadControl* preloadControl() const override { return this; }
    bool isPreloaded() const override { return m_preloaded || m_closed; }
    bool preloadNeedsOutputTargets() const override { return false; }

private:
    void write(DataIO::ElementUnit&& unit) override;
    void close() override;
    bool closed() const override;
    void validateOutputSink(const DataIO::ElementUnitSink_ptr& sink) const override;
    void onOutputConnected() override;
    void notifyRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr track) override;

    void enqueue(DataIO::Slice editUnit);
    /// False if the unit does not yet show what kind of stream this is.
    bool inspectStart(const DataIO::Slice& editUnit, const AVCEditUnitInfo& info);
    void changeStreamSignalingToXAVC();
    void flushQueue(DataIO::ElementUnitSink& sink);
    void process(DataIO::Slice editUnit, DataIO::ElementUnitSink& sink);

    AVCIntraRewriter m_rewriter;
    const bool m_has1080Lines;
    const bool m_xavcOnHeaderMismatch;
    bool m_signalledAsXAVC = false;
    DataIO::Chain m_preloadedData; ///< A slice for each unit.
    std::atomic<bool> m_preloaded = false;
    std::atomic<bool> m_closed = false;
    std::atomic<bool> m_refreshPending = false; ///< No unit has come since a refresh.
};

} // namespace Vantrel::Processors
