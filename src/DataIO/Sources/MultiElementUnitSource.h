#pragma once

#include "DataIO/ElementUnitSource.h"

#include <cstdint>
#include <deque>
#include <utility>

namespace Vantrel::DataIO {

/// Plays sources one after another, letting go of each when it moves on to the next. For one thread at a time.
class MultiElementUnitSource : public ElementUnitSource {
public:
    /// Allowed at any time: it revives a stream that has ended.
    void push_back(ElementUnitSource_ptr source) { m_sources.push_back(std::move(source)); }

    /// Throws `NotEnoughData` if a source gives no unit although it has not ended.
    std::optional<ElementUnit> read() override;
    bool endOfStream() const override;
    /// Whether the next `read` reads the source that is being read, and not one that follows it.
    bool staysOnCurrentSource() const { return !m_sources.empty() && !m_sources.front()->endOfStream(); }

protected:
    /// Is told the size of every unit that is read from a source.
    virtual void updateElementUnitSourceCounters(std::uint64_t /*size*/) {}
    /// Gives what is to take the place of the unit with which a source, also the last, has ended.
    virtual ElementUnit aboutToSwitch(ElementUnit&& elementUnit) { return std::move(elementUnit); }

private:
    std::deque<ElementUnitSource_ptr> m_sources; ///< The first is the one being read.
};

} // namespace Vantrel::DataIO
