#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/Types.h>

#include <memory>

namespace Vantrel {

/// What a job is doing (working, waiting for data or stalled, and where) and for how long it has been doing it.
/// Not synchronised.
class VANTREL_API ProcessingState : public Core::PublicAllocation {
public:
    enum StateId : Core::Int32 {
        PROCESSING = 0,
        STALLED_IN_ASSET_INFO_EXTRACTION = 1,
        WAITING_IN_ASSET_INFO_EXTRACTION = 2,
        STALLED_IN_UNRECOGNIZED_LAYER = 3,
        STALLED_IN_READER = 4,
        STALLED_IN_READER_DURING_CREATING = 5,
        STALLED_IN_READER_DURING_PRELOADING = 6,
        STALLED_IN_READER_DURING_SEEK = 7,
        WAITING_IN_READER = 8,
        WAITING_IN_READER_DURING_CREATING = 9,
        WAITING_IN_READER_DURING_PRELOADING = 10,
        WAITING_IN_READER_DURING_SEEK = 11,
        WAITING_IN_WRITER = 12,
        STALLED_IN_WRITER = 13,
        STALLED_IN_WRITER_DURING_PRELOADING = 14,
        STALLED_IN_READER_AND_WRITER = 15,
        STALLED_IN_INTERMEDIATE_LAYER = 16,
        STALLED_IN_INTERMEDIATE_LAYER_DURING_PRELOADING = 17,
        IDLE = 65535,
    };

    explicit ProcessingState(StateId state = PROCESSING);
    ProcessingState(const ProcessingState& other);
    ProcessingState& operator=(const ProcessingState& other);
    virtual ~ProcessingState();

    /// Only a change of state restarts the interval and clears its correction.
    void setState(StateId state);
    StateId getState() const;

    /// Counts the state from so many milliseconds before it was entered. Replaces an earlier correction.
    void setIntervalCorrection(Core::Int64 milliseconds);
    /// The milliseconds spent in the state, the correction included. Setting the system clock does not affect it.
    Core::Int64 getInterval() const;

    /// The enumerator's name, in static storage.
    static const wchar_t* getStringFromStateId(StateId state);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel
