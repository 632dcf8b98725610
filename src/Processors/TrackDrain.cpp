/*
 * Each iteration reads one unit from the single input track and discards it, counting those that
 * held data, until the source ends or an abort is flagged.
 */
#include "Processors/TrackDrain.h"

#include "DataIO/ElementUnitSource.h"

#include <utility>

namespace Vantrel::Processors {

TrackDrain::TrackDrain(const MediaSessionInternal& session, const std::wstring& name, EssenceTrackInfo_const_ptr track)
    : ActiveProcessor(session), VantrelObjectHelper(name),
      m_input(makeSingleTrackPullInput(name + L"_Input", std::move(track), &m_refreshListener))
{
}

bool TrackDrain::nextIteration()
{
    const DataIO::ElementUnitSource_ptr source = m_input->inputTrackSource(0);
    if (m_aborted || source->endOfStream())
        return false;
    // A missing or empty unit is not counted, nor does it end the drain.
    if (const auto unit = source->read(); unit && !unit->empty())
        ++m_droppedUnits;
    return true;
}

bool TrackDrain::attemptToAbort()
{
    m_aborted = true;
    return true;
}

} // namespace Vantrel::Processors
