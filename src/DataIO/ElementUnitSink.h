#pragma once

#include "DataIO/ElementUnit.h"

#include <cstdint>
#include <memory>
#include <optional>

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

    /// Once a cut has fixed where the stream ends, as a cancel does: the count of units in all, from its start, after
    /// which it takes no more, so that a writer that gives a unit for each that it takes need take no more than that.
    /// None while the stream is uncut, or where the sink cannot tell.
    virtual std::optional<std::uint64_t> cutAfter() const { return std::nullopt; }
};

using ElementUnitSink_ptr = std::shared_ptr<ElementUnitSink>;

} // namespace Vantrel::DataIO
