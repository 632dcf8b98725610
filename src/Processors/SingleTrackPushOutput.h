#pragma once

#include "Core/VantrelObjectHelper.h"
#include "Processors/ProcessorOutput.h"
#include "Processors/TrackRefresh.h"

namespace Vantrel::Processors {

/// The output of a processor of one track.
class SingleTrackPushOutput : public PushOutput, public VantrelObjectHelper {
public:
    /// `wrongIndexMessage`, a literal, replaces the general complaint about a track other than 0.
    SingleTrackPushOutput(std::wstring name, EssenceTrackInfo_const_ptr trackInfo,
                          const wchar_t* wrongIndexMessage = nullptr);

    std::size_t trackCount() const override { return 1; }
    EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const override;
    void registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink) override;
    DataIO::ElementUnitSink_ptr outputTrackSink(std::size_t trackIndex) override;

    /// Replaces the description. An override that adapts its processor calls this too.
    virtual void refresh(EssenceTrackInfo_const_ptr newTrackInfo);

    /// The listener is not owned.
    void setListener(IPushOutputListener* listener) { m_listener = listener; }

protected:
    void enforceFirstTrack(std::size_t trackIndex) const;

private:
    DataIO::ElementUnitSink_ptr m_sink;
    EssenceTrackInfo_const_ptr m_trackInfo;
    IPushOutputListener* m_listener = nullptr;
    const wchar_t* const m_wrongIndexMessage;
};

/// Hands the refreshed description of an input on to the output. A processor whose output differs from its input
/// overrides `notifyRefresh` and passes this one what it derives.
class SingleTrackRefreshListener : public PreChargeRefreshListener {
public:
    explicit SingleTrackRefreshListener(SingleTrackPushOutput& output) : m_output(output) {}

    void notifyRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr trackInfo) override;

private:
    SingleTrackPushOutput& m_output;
};

} // namespace Vantrel::Processors
