#pragma once

#include "DataIO/ElementUnit.h"

#include <memory>
#include <optional>

namespace Vantrel::DataIO {

/// A stream of element units that the consumer pulls.
class ElementUnitSource {
public:
    virtual ~ElementUnitSource() = default;

    /// May block. No unit and an empty one both mean that there is nothing now: ask `endOfStream` whether it is over.
    virtual std::optional<ElementUnit> read() = 0;

    /// True once no further unit will come.
    virtual bool endOfStream() const = 0;
};

using ElementUnitSource_ptr = std::shared_ptr<ElementUnitSource>;

} // namespace Vantrel::DataIO
