/*
 * Skips by reading slices and dropping them; the wish is never 0 here, which would ask for any
 * size.
 */
#include "platform/MXF/DataIO/SliceSource.h"

namespace MXF::SDK::DataIO {

std::uint64_t SliceSource::skipByReading(std::uint64_t size)
{
    std::uint64_t skipped = 0;
    while (skipped < size && !endOfStream()) {
        const Slice slice = read(size - skipped);
        if (!slice)
            break;
        skipped += slice.size();
    }
    return skipped;
}

} // namespace MXF::SDK::DataIO
