/*
 * Records which processing state is current and measures how long it has lasted. Entering a
 * different state restarts the measurement, and a correction can be added to it. Names for the
 * states come from a fixed table. There is no locking here, so threads that share an object must
 * synchronise themselves.
 */
#include <Vantrel/ProcessingState.h>

#include "Kiv/Basic/EnumHelper.h"

#include <chrono>

namespace Vantrel {

namespace {

using Clock = std::chrono::steady_clock;

// Searched by value, so the order of rows is free. A state without a row gets the fallback text of
// getStringFromStateId.
constexpr Kiv::Basic::EnumEntry<ProcessingState::StateId> stateNames[] = {
    {ProcessingState::PROCESSING, L"PROCESSING"},
    {ProcessingState::STALLED_IN_ASSET_INFO_EXTRACTION, L"STALLED_IN_ASSET_INFO_EXTRACTION"},
    {ProcessingState::WAITING_IN_ASSET_INFO_EXTRACTION, L"WAITING_IN_ASSET_INFO_EXTRACTION"},
    {ProcessingState::STALLED_IN_UNRECOGNIZED_LAYER, L"STALLED_IN_UNRECOGNIZED_LAYER"},
    {ProcessingState::STALLED_IN_READER, L"STALLED_IN_READER"},
    {ProcessingState::STALLED_IN_READER_DURING_CREATING, L"STALLED_IN_READER_DURING_CREATING"},
    {ProcessingState::STALLED_IN_READER_DURING_PRELOADING, L"STALLED_IN_READER_DURING_PRELOADING"},
    {ProcessingState::STALLED_IN_READER_DURING_SEEK, L"STALLED_IN_READER_DURING_SEEK"},
    {ProcessingState::WAITING_IN_READER, L"WAITING_IN_READER"},
    {ProcessingState::WAITING_IN_READER_DURING_CREATING, L"WAITING_IN_READER_DURING_CREATING"},
    {ProcessingState::WAITING_IN_READER_DURING_PRELOADING, L"WAITING_IN_READER_DURING_PRELOADING"},
    {ProcessingState::WAITING_IN_READER_DURING_SEEK, L"WAITING_IN_READER_DURING_SEEK"},
    {ProcessingState::WAITING_IN_WRITER, L"WAITING_IN_WRITER"},
    {ProcessingState::STALLED_IN_WRITER, L"STALLED_IN_WRITER"},
    {ProcessingState::STALLED_IN_WRITER_DURING_PRELOADING, L"STALLED_IN_WRITER_DURING_PRELOADING"},
    {ProcessingState::STALLED_IN_READER_AND_WRITER, L"STALLED_IN_READER_AND_WRITER"},
    {ProcessingState::STALLED_IN_INTERMEDIATE_LAYER, L"STALLED_IN_INTERMEDIATE_LAYER"},
    {ProcessingState::STALLED_IN_INTERMEDIATE_LAYER_DURING_PRELOADING,
     L"STALLED_IN_INTERMEDIATE_LAYER_DURING_PRELOADING"},
    {ProcessingState::IDLE, L"IDLE"},
};

} // namespace

struct ProcessingState::Impl {
    explicit Impl(StateId entered) : state(entered) {}

    StateId state;
    // Taken whenever an Impl is built from a state. A steady clock keeps changes of the system
    // time out of the interval.
    Clock::time_point start = Clock::now();
    std::chrono::microseconds correction{0};
};

ProcessingState::ProcessingState(StateId state) : m_impl(std::make_unique<Impl>(state)) {}

// The start time is copied too, so the copy's interval runs on from the original's start and does
// not begin at zero.
ProcessingState::ProcessingState(const ProcessingState& other) : m_impl(std::make_unique<Impl>(*other.m_impl)) {}

ProcessingState& ProcessingState::operator=(const ProcessingState& other)
{
    *m_impl = *other.m_impl;
    return *this;
}

ProcessingState::~ProcessingState() = default;

void ProcessingState::setState(StateId state)
{
    // Repeating the current state changes nothing, so its interval keeps growing: entered at 0 s
    // and set again at 2 s, it reads 5000 ms at 5 s, not 3000. A new state also drops the
    // correction, so setIntervalCorrection has to follow setState.
    if (state != m_impl->state)
        *m_impl = Impl(state);
}

ProcessingState::StateId ProcessingState::getState() const
{
    return m_impl->state;
}

void ProcessingState::setIntervalCorrection(Core::Int64 milliseconds)
{
    // Replaces the previous correction and does not add to it. A negative value shortens the
    // interval.
    m_impl->correction = std::chrono::milliseconds(milliseconds);
}

Core::Int64 ProcessingState::getInterval() const
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_impl->start);
    // The sum is formed in microseconds and then cut to whole milliseconds: 2999 µs elapsed with a
    // 5 ms correction is 7999 µs and gives 7. A negative correction larger than the elapsed time
    // gives a negative result.
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed + m_impl->correction).count();
}

const wchar_t* ProcessingState::getStringFromStateId(StateId state)
{
    for (const auto& [id, name] : stateNames) {
        if (id == state)
            return name;
    }
    return L"stateId not defined";
}

} // namespace Vantrel
