#pragma once

#include "Processors/SingleTrackProcessor.h"

namespace Vantrel::Processors {

/// Cuts D-10 frames down to the size that the format allows at their bit rate and edit rate, without copying.
/// Only zeros and sequence end codes may go: a frame with anything else in its surplus throws `InvalidFormat`.
class D10TrimmingProcessor final : public SingleTrackProcessor {
public:
    D10TrimmingProcessor(const MediaSessionInternal& session, const wchar_t* name, const UpstreamControls& controls,
                         const PictureTrackInfo_const_ptr& track);

private:
    void write(DataIO::ElementUnit&& unit) override;

    const std::uint64_t m_maximumFrameSize; ///< 0 where D-10 sets none.
};

} // namespace Vantrel::Processors
