#pragma once

#include "platform/MXF/DataIO/Slice.h"

namespace Vantrel::Processors {

/// Makes it safe to change the slice's bytes: they are copied if anybody else holds their block. A source that
/// repeats a frame sends the same block again, so a change would reach the frames that are still queued.
inline void makeWritable(MXF::SDK::DataIO::Slice& slice)
{
    slice.block()->addRef();
    if (slice.block()->removeRef() > 1)
        slice = MXF::SDK::DataIO::Slice::copyOf(slice.bytes());
    else if (MXF::SDK::DataIO::PrefixPlaces* places = slice.block()->prefixPlaces())
        places->known = false; // The change may move the start codes that the reader found.
}

} // namespace Vantrel::Processors
