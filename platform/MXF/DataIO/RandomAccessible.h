#pragma once

#include <cstdint>

namespace MXF::SDK::DataIO {

/// A source or sink whose position can be set. It is a virtual base, so an object that is both has one `seek`.
class RandomAccessible {
public:
    virtual ~RandomAccessible() = default;

    /// Gives the offset reached, which falls short of one beyond the end.
    virtual std::uint64_t seek(std::uint64_t offset) = 0;
};

} // namespace MXF::SDK::DataIO
