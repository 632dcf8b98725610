#pragma once

#include "Processors/Fixers/MPEG2/SequenceHeaderFixProcessor.h"

namespace Vantrel::Processors {

/// Some encoders state 50,000,400 bit/s for 50 Mb/s MPEG-2, which checkers then refuse. This puts the round figure
/// into the sequence headers and into the description of the output.
class MPEGBitRateSequenceHeaderFixProcessor final : public SequenceHeaderFixProcessor {
public:
    MPEGBitRateSequenceHeaderFixProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                          const UpstreamControls& controls, const PictureTrackInfo_const_ptr& track);

private:
    Verdict processSequenceHeader(std::span<std::uint8_t> header) override;
    void notifyRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr track) override;

    bool m_bitRateAdjustmentLogged = false;
};

} // namespace Vantrel::Processors
