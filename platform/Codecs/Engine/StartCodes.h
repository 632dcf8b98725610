#pragma once

#include "platform/Codecs/Engine/Transform.h"
#include "platform/MXF/DataIO/SyncWordFinder.h"

namespace codecs {

/// What follows the first start code prefix (00 00 01) of an MPEG-2 or AVC stream; empty if there is none.
inline Bytes afterStartCode(Bytes bytes)
{
    using MXF::SDK::DataIO::SyncWordFinder;
    const std::size_t at = SyncWordFinder::search(bytes, SyncWordFinder::startCodePrefix, SyncWordFinder::prefixMask);
    return at + 3 < bytes.size() ? bytes.subspan(at + 3) : Bytes();
}

inline Bytes withoutTrailingZeros(Bytes bytes)
{
    std::size_t size = bytes.size();
    while (size > 0 && bytes[size - 1] == 0)
        --size;
    return bytes.first(size);
}

/// The start of `bytes` up to the next start code and the zeros before it.
inline Bytes untilStartCode(Bytes bytes)
{
    const Bytes next = afterStartCode(bytes);
    return withoutTrailingZeros(next.empty() ? bytes : bytes.first(bytes.size() - next.size() - 1));
}

} // namespace codecs
