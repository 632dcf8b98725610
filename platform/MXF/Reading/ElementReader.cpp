/*
 * Reads one track by converting between three counts: the caller's edit units, the cursor's units
 * and the container's edit units, with seconds from the container's start as the common measure.
 * `seek` and `read` share a cursor made on first use, and `read` seeks to unit 0 if no seek has
 * succeeded yet.
 */
#include "platform/MXF/Reading/ElementReader.h"

#include "platform/MXF/Reading/ContentStorageReader.h"
#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>

namespace MXF::SDK::MXFIO {

ElementReader::ElementReader(ContentStorageReader& container, const ContainerTrack& track,
                             const Templates::Rational64& start, const Templates::Rational32& editRate)
    : m_container(container), m_track(track), m_start(start), m_editRate(editRate)
{
}

/// Made late, for the wrapping cannot be told before the first element has been written.
ElementCursor& ElementReader::cursor()
{
    if (!m_cursor)
        m_cursor = ElementCursor::create(m_container, m_track, m_start, m_editRate);
    return *m_cursor;
}

bool ElementReader::seek(std::int64_t editUnit)
{
    try {
        // With a start of 2 seconds, edit unit 10 at 25 lies at 2.4 seconds, which is unit 60 for
        // a cursor that also runs at 25.
        if (!cursor().seek(unitsWithin(m_start + secondsOf(editUnit, m_editRate), cursor().unitRate())))
            return false;
    } catch (const Exceptions::NotEnoughData&) {
        return false;
    }
    m_position = editUnit;
    m_isPositioned = true;
    return true;
}

ElementReader::EditUnit ElementReader::read()
{
    if (!m_isPositioned && !seek(0)) {
        // Keeps a file that is still being written from looking as if it had ended.
        m_container.reader().requireFooter();
        return {};
    }
    std::optional<ElementCursor::Element> element;
    // A cursor over content packages also gives the elements of other tracks.
    do
        element = cursor().next();
    while (element && element->track != &m_track);
    if (!element)
        return {};

    const Templates::Rational64 start = secondsOf(element->unit, cursor().unitRate());
    const Templates::Rational64 end = secondsOf(element->unit + element->units, cursor().unitRate());
    const Templates::Rational32 containerRate = m_container.editRate();
    const std::int64_t first = nearestUnits(start, containerRate);
    // A piece of a clip from 1 to 1.4 seconds holds units 25 to 34 at 25, so 10.
    const std::int64_t count =
        cursor().kind() == ElementCursor::Kind::Clip ? nearestUnits(end, containerRate) - first : 1;
    // An element that ends at 2.44 seconds, with a start of 2, gives 61 - 50 = 11 at 25.
    m_position = nearestUnits(end, m_editRate) - unitsWithin(m_start, m_editRate);
    return {element->packet, std::max<std::int64_t>(count, 1), first};
}

std::int64_t ElementReader::duration() const
{
    const std::int64_t indexed = m_container.indexedDuration();
    return indexed > 0 ? indexed : std::max<std::int64_t>(unitsWithin(m_track.duration, m_container.editRate()), 0);
}

bool ElementReader::isCustomWrapped() const
{
    return m_container.isCustomWrapped(m_track) || (!isClipWrapped() && m_container.isFreeRunning(m_track));
}

bool ElementReader::isClipWrapped() const
{
    return m_container.isClipWrapped(m_track);
}

} // namespace MXF::SDK::MXFIO
