#pragma once

#include "Processors/SingleTrackProcessor.h"

namespace Vantrel::Processors {

/// Renumbers the first GOP of an MPEG-2 stream from 0 if its temporal references count on leading B pictures that
/// are not there, as after a cut. From the next I picture on, or once it is clear that nothing is missing, units pass
/// untouched; a refresh starts it over.
///
/// Until then it holds units back; each leaves as one unit of the size and metadata it came in, whatever blocks it was
/// made of.
class MPEGBFrameReferenceFixerProcessor final : public SingleTrackProcessor {
public:
    MPEGBFrameReferenceFixerProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                      const UpstreamControls& controls, const PictureTrackInfo_const_ptr& track);
    ~MPEGBFrameReferenceFixerProcessor() override;

private:
    class FirstGOP;

    void write(DataIO::ElementUnit&& unit) override;
    void close() override;
    void notifyRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr track) override;

    std::unique_ptr<FirstGOP> m_firstGOP; ///< Null once that is past.
};

} // namespace Vantrel::Processors
