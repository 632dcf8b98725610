#pragma once

#include "Core/VantrelObjectHelper.h"
#include "Processors/MultiTrackPullInput.h"
#include "Processors/Processor.h"
#include "Processors/ProcessorControl.h"
#include "Processors/TrackRefresh.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Vantrel::Processors {

/// Reads a track to its end and drops every unit, so that a queue which the target has no use for holds nobody up.
class TrackDrain final : public ActiveProcessor, public ProcessorControl, public VantrelObjectHelper {
public:
    TrackDrain(const MediaSessionInternal& session, const std::wstring& name, EssenceTrackInfo_const_ptr track);

    ProcessorInput* input() override { return m_input.get(); }
    ProcessorOutput* output() override { return nullptr; }
    ProcessorControl& processorControl() override { return *this; }

    bool nextIteration() override;
    bool attemptToAbort() override;
    std::uint64_t processedEditUnitsCount() override { return m_droppedUnits; }

private:
    PreChargeRefreshListener m_refreshListener;
    const std::unique_ptr<PullInput> m_input;
    std::uint64_t m_droppedUnits = 0;
    std::atomic<bool> m_aborted = false;
};

} // namespace Vantrel::Processors
