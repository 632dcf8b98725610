/*
 * Reads go through a replay queue, filled from the source only when it is empty, so rewound bytes
 * come out before fresh ones.
 */
#include "platform/MXF/DataIO/RecordableSliceSource.h"

namespace MXF::SDK::DataIO {

void RecordableSliceSource::record()
{
    m_recorded.clear();
    m_recording = true;
}

void RecordableSliceSource::rewind()
{
    // In front, since bytes still queued there follow the recorded ones.
    m_replay.push_front(std::move(m_recorded));
}

void RecordableSliceSource::stop()
{
    m_recorded.clear();
    m_recording = false;
}

Slice RecordableSliceSource::read(std::uint64_t size)
{
    if (m_replay.empty()) {
        Slice fresh = m_source->read(size);
        if (fresh.empty())
            return fresh;
        m_replay.push_back(std::move(fresh));
    }
    Slice slice = m_replay.pop_front(size);
    if (m_recording)
        m_recorded.push_back(slice);
    return slice;
}

} // namespace MXF::SDK::DataIO
