#pragma once

#include "platform/MXF/DataIO/Slice.h"
#include "platform/MXF/Types/SharedPtr.h"

#include <cstdint>
#include <optional>

namespace MXF::SDK::DataIO {

/// A stream of bytes that is handed out in slices, without copying. One thread uses it at a time.
class SliceSource {
public:
    /// For `read`: a slice of whatever size is at hand.
    static constexpr std::uint64_t anySize = 0;

    virtual ~SliceSource() = default;

    /// The next bytes; it may block. `size` is a wish: the slice can be smaller and, from some sources, larger.
    /// A null slice means that there is nothing now; `endOfStream` tells whether more can come.
    virtual Slice read(std::uint64_t size) = 0;

    virtual std::uint64_t absoluteOffset() const = 0;
    virtual bool endOfStream() const = 0;

    /// Gives the number of bytes skipped.
    virtual std::uint64_t skip(std::uint64_t size) = 0;

    /// Where a unit of a stream made of units, such as the edit units of a track, begins; `number` counts them from 0.
    struct UnitStart {
        std::uint64_t offset = 0;
        std::uint64_t number = 0;
    };

    /// The first unit that begins after the offset `after` and no later than `upTo`. Asked with offsets that do not
    /// go back, so that a source may forget the units before them; it forgets the oldest ones too, where nobody asks.
    /// None for a stream that is not made of units.
    virtual std::optional<UnitStart> unitStartWithin(std::uint64_t /*after*/, std::uint64_t /*upTo*/)
    {
        return std::nullopt;
    }
    /// Whether the stream is made of units, once its first bytes are there: one of a single unit has no start that
    /// `unitStartWithin` gives, as the first begins where the stream does.
    virtual bool isMadeOfUnits() const { return false; }

    /// The number of the first unit of such a stream that held no bytes though a later one holds some: it begins
    /// nowhere, so the units after it would each be taken for the one before. None where no unit of bytes follows one
    /// of none, as after the last, and for a stream that is not made of units.
    virtual std::optional<std::uint64_t> firstUnitWithoutBytes() const { return std::nullopt; }

protected:
    /// A `skip` for sources whose `read` never gives more than it is asked for.
    std::uint64_t skipByReading(std::uint64_t size);
};

using SliceSource_ptr = Templates::SharedPtr<SliceSource>;

} // namespace MXF::SDK::DataIO
