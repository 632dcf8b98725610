#pragma once

#include "ChainProcessing/Injectors/PictureRepairInjector.h"
#include "Processors/Fixers/AVC/AVCIntraNormalizerModes.h"

// The repairs that take one processor each.

namespace Vantrel::ChainProcessing {

/// Makes the aspect ratio in a DV, D-10 or XDCAM bitstream agree with the track's. Takes no other track.
class AspectRatioFixerChainInjector final : public PictureRepairInjector {
public:
    explicit AspectRatioFixerChainInjector(const MediaSessionInternal& session);

    bool inputSupported(const PictureTrackInfo& track) const;

private:
    std::size_t planRepairs(const PictureTrackInfo& track) override { return inputSupported(track) ? 1 : 0; }
    Processor_ptr createRepair(const PictureTrackInfo_const_ptr& track, const UpstreamControls& controls) override;
};

/// Normalises the headers and frame sizes of AVC-Intra. Takes any picture track.
class AVCIntraNormalizerChainInjector final : public PictureRepairInjector {
public:
    AVCIntraNormalizerChainInjector(const MediaSessionInternal& session,
                                    Processors::AVCIntraNormalizerMode normalizerMode,
                                    Processors::AVCIntraBufferHandlingMode bufferHandlingMode,
                                    bool xavcOnHeaderMismatch);

    Processors::AVCIntraNormalizerMode normalizerMode() const { return m_normalizerMode; }
    bool xavcOnHeaderMismatch() const { return m_xavcOnHeaderMismatch; }

private:
    Processor_ptr createRepair(const PictureTrackInfo_const_ptr& track, const UpstreamControls& controls) override;

    const Processors::AVCIntraNormalizerMode m_normalizerMode;
    const Processors::AVCIntraBufferHandlingMode m_bufferHandlingMode;
    const bool m_xavcOnHeaderMismatch;
};

/// Normalises a long-GOP AVC stream. Takes any picture track.
class AVCLongGOPNormalizerChainInjector final : public PictureRepairInjector {
public:
    explicit AVCLongGOPNormalizerChainInjector(const MediaSessionInternal& session);

private:
    Processor_ptr createRepair(const PictureTrackInfo_const_ptr& track, const UpstreamControls& controls) override;
};

/// Trims D-10 frames to the size of their bit rate. Takes any picture track.
class D10TrimmingChainInjector final : public PictureRepairInjector {
public:
    explicit D10TrimmingChainInjector(const MediaSessionInternal& session);

private:
    Processor_ptr createRepair(const PictureTrackInfo_const_ptr& track, const UpstreamControls& controls) override;
};

/// Closes the first GOP of a cut, on a thread of its own. Takes only long-GOP AVC.
class GOPCloserChainInjector final : public PictureRepairInjector {
public:
    explicit GOPCloserChainInjector(const MediaSessionInternal& session);

private:
    std::size_t planRepairs(const PictureTrackInfo& track) override;
    Processor_ptr createRepair(const PictureTrackInfo_const_ptr& track, const UpstreamControls& controls) override;
};

} // namespace Vantrel::ChainProcessing
