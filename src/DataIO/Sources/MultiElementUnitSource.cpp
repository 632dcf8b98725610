/*
 * Reads from the front of a queue and drops sources that have ended, but never the last one, so
 * that there is a front to read from.
 */
#include "DataIO/Sources/MultiElementUnitSource.h"

#include "Kiv/Assert.h"

#include <algorithm>

namespace Vantrel::DataIO {

std::optional<ElementUnit> MultiElementUnitSource::read()
{
    while (!endOfStream()) {
        // A source that another thread feeds can end at any moment, also the last one and just now.
        while (m_sources.size() > 1 && m_sources.front()->endOfStream())
            m_sources.pop_front();

        ElementUnitSource& source = *m_sources.front();
        std::optional<ElementUnit> elementUnit = source.read();
        if (elementUnit)
            updateElementUnitSourceCounters(elementUnit->size());

        // Asked once and kept, because the answer can change between the two places that use it.
        const bool sourceEnded = source.endOfStream();
        if (elementUnit && !elementUnit->empty())
            return sourceEnded ? aboutToSwitch(std::move(*elementUnit)) : std::move(elementUnit);
        if (endOfStream())
            return elementUnit;
        if (!sourceEnded) {
            KIV_ENFORCE(elementUnit.has_value(), NotEnoughData,
                        L"MultiElementUnitSource didn't expect to receive null element unit.");
            // An empty unit from a source that goes on is passed through. From one that has ended,
            // an empty or missing unit is skipped and the loop turns to the next source.
            return elementUnit;
        }
    }
    return std::nullopt;
}

bool MultiElementUnitSource::endOfStream() const
{
    return std::ranges::all_of(m_sources, &ElementUnitSource::endOfStream);
}

} // namespace Vantrel::DataIO
