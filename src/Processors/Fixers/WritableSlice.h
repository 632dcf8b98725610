#pragma once

#include "platform/MXF/DataIO/Slice.h"

namespace Vantrel::Processors {

/// Makes it safe to change the slice's bytes: they are copied if anybody else may read them, through another reference
/// to their block (a source that repeats a frame sends the same block again) or outside the count (a host that keeps
/// the buffer it gave). Otherwise the record of start codes goes, since the change may move them.
inline void makeWritable(MXF::SDK::DataIO::Slice& slice)
{
    MXF::SDK::DataIO::Block& block = *slice.block();
    block.addRef();
    if (block.removeRef() > 1 || block.heldElsewhere())
        slice = MXF::SDK::DataIO::Slice::copyOf(slice.bytes());
    else if (MXF::SDK::DataIO::PrefixPlaces* places = block.prefixPlaces())
        places->known = false;
}

} // namespace Vantrel::Processors
