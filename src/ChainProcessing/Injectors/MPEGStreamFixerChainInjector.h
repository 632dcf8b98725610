#pragma once

#include "ChainProcessing/Injectors/PictureRepairInjector.h"

#include <vector>

namespace Vantrel::ChainProcessing {

/// Repairs the B-frame references and the sequence headers of long-GOP MPEG-2. Takes no other track.
class MPEGStreamFixerChainInjector final : public PictureRepairInjector {
public:
    enum class Fix { BFrameReferences, BitRate, FrameRate };

    /// `bitRateFixOnly` is for a stream that has just been encoded.
    MPEGStreamFixerChainInjector(const MediaSessionInternal& session, bool bitRateFixOnly);

    /// What the track needs, in the order of the chain.
    std::vector<Fix> createProcessorsSequence(const PictureTrackInfo& track) const;

private:
    std::size_t planRepairs(const PictureTrackInfo& track) override;
    Processor_ptr createRepair(const PictureTrackInfo_const_ptr& track, const UpstreamControls& controls) override;

    const bool m_bitRateFixOnly;
    std::vector<Fix> m_fixes;
    std::size_t m_nextFix = 0;
};

} // namespace Vantrel::ChainProcessing
