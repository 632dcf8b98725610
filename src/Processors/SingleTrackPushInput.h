#pragma once

#include "Core/VantrelObjectHelper.h"
#include "Processors/ProcessorInput.h"

namespace Vantrel::Processors {

/// The input of a passive processor of one track.
class SingleTrackPushInput : public PushInput, public VantrelObjectHelper {
public:
    /// `sink` is the processor's receiving end. The listener is not owned; without one every refresh is refused.
    /// `wrongIndexMessage`, a literal, replaces the general complaint about a track other than 0.
    SingleTrackPushInput(std::wstring name, EssenceTrackInfo_const_ptr trackInfo, DataIO::ElementUnitSink_ptr sink,
                         IInputRefreshListener* refreshListener, const wchar_t* wrongIndexMessage = nullptr);

    std::size_t trackCount() const override { return 1; }
    EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const override;
    void refresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr newTrackInfo) override;
    DataIO::ElementUnitSink_ptr getInputTrackSink(std::size_t trackIndex) override;

private:
    void enforceFirstTrack(std::size_t trackIndex) const;

    EssenceTrackInfo_const_ptr m_trackInfo;
    const DataIO::ElementUnitSink_ptr m_sink;
    IInputRefreshListener* const m_refreshListener;
    const wchar_t* const m_wrongIndexMessage;
};

} // namespace Vantrel::Processors
