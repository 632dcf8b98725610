#pragma once

#include "DataIO/ElementUnitSource.h"

#include <cstdint>
#include <utility>

namespace Vantrel::DataIO {

/// Reports the end of another source after a number of units, empty ones included. `read` itself knows no limit.
class BoundedProxyElementUnitSource final : public ElementUnitSource {
public:
    BoundedProxyElementUnitSource(ElementUnitSource_ptr source, std::uint64_t limit)
        : m_source(std::move(source)), m_limit(limit)
    {
    }

    std::optional<ElementUnit> read() override
    {
        std::optional<ElementUnit> unit = m_source->read();
        if (unit)
            ++m_unitsRead;
        return unit;
    }

    bool endOfStream() const override { return m_unitsRead >= m_limit || m_source->endOfStream(); }

private:
    const ElementUnitSource_ptr m_source;
    const std::uint64_t m_limit;
    std::uint64_t m_unitsRead = 0;
};

} // namespace Vantrel::DataIO
