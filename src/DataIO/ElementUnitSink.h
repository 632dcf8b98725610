#pragma once

#include "DataIO/ElementUnit.h"

#include <memory>

namespace Vantrel::DataIO {

/// A stream of element units that the producer pushes.
class ElementUnitSink {
public:
    virtual ~ElementUnitSink() = default;

    /// May block. The sink moves out what it keeps; one that drops the unit leaves it untouched.
    virtual void write(ElementUnit&& elementUnit) = 0;

    /// No further unit will be written.
    virtual void close() = 0;
    virtual bool closed() const = 0;
};

using ElementUnitSink_ptr = std::shared_ptr<ElementUnitSink>;

} // namespace Vantrel::DataIO
