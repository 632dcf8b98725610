#pragma once

#include "Processors/Fixers/MPEG2/SequenceHeaderFixProcessor.h"

namespace Vantrel::Processors::OpAtom {

/// Makes the sequence headers of an XDCAM-EX 35 track at 24000/1001 state that rate, where cameras state the one
/// that pull-down would give. Any other track throws `InvalidValue`.
class MPEGFrameSequenceHeaderFixProcessor final : public SequenceHeaderFixProcessor {
public:
    MPEGFrameSequenceHeaderFixProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                        const UpstreamControls& controls, const PictureTrackInfo_const_ptr& track);

private:
    Verdict processSequenceHeader(std::span<std::uint8_t> header) override;
    void inspectExtension(MXF::SDK::DataIO::SliceReader& reader) const override;
    void validateTrack(const PictureTrackInfo& track) const override;

    const std::uint32_t m_frameRateCode;
};

} // namespace Vantrel::Processors::OpAtom
