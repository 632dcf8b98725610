#pragma once

#include "Processors/Fixers/AVC/AVCStreamAnalyzer.h"
#include "Processors/SingleTrackProcessor.h"

namespace Vantrel::Processors {

/// Passes an AVC long-GOP stream on unchanged, but throws `InvalidFormat` unless it can be decoded from where it
/// starts: the first unit, and the first after a refresh, must hold a parameter set and an IDR picture.
class AVCLongGOPNormalizerProcessor final : public SingleTrackProcessor {
public:
    AVCLongGOPNormalizerProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                  const UpstreamControls& controls, const PictureTrackInfo_const_ptr& track);

private:
    void write(DataIO::ElementUnit&& unit) override;
    bool givesAUnitForEach() const override { return true; }
    void notifyRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr track) override;

    AVCStreamAnalyzer m_analyzer{false, false};
    bool m_started = false;
    std::uint64_t m_units = 0; ///< Passed on so far, for what a refusal names.
};

} // namespace Vantrel::Processors
