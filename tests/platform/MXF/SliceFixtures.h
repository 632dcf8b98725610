/*
 * Turns strings into the slices and finished sources that the MXF tests feed to the library, and
 * slices and chains back into strings that can be compared.
 */
#pragma once

#include "platform/MXF/DataIO/BufferSliceSource.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace TestSupport {

inline MXF::SDK::DataIO::Slice sliceOf(std::string_view bytes)
{
    return MXF::SDK::DataIO::Slice::copyOf({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

inline std::string textOf(const MXF::SDK::DataIO::Slice& slice)
{
    return {reinterpret_cast<const char*>(slice.data()), slice.size()};
}

inline std::string textOf(const MXF::SDK::DataIO::Chain& chain)
{
    return textOf(chain.makeSlice());
}

/// A finished source that hands the bytes out in blocks of `pieceSize`.
inline std::shared_ptr<MXF::SDK::DataIO::BufferSliceSource> sourceOf(std::string_view bytes,
                                                                     std::size_t pieceSize = SIZE_MAX / 2)
{
    auto source = std::make_shared<MXF::SDK::DataIO::BufferSliceSource>();
    // Ten bytes with a `pieceSize` of 4 make writes of 4, 4 and 2. Empty input makes none and
    // leaves just a closed source. A `pieceSize` of 0 would never advance.
    for (std::size_t offset = 0; offset < bytes.size(); offset += pieceSize)
        source->write(sliceOf(bytes.substr(offset, pieceSize)));
    source->close();
    return source;
}

} // namespace TestSupport
