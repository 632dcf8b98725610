#pragma once

#include "platform/Codecs/Engine/StartCodes.h"
#include "platform/MXF/Essence/AVC/NalUnitHeader.h"

#include <optional>

namespace codecs {

using MXF::SDK::Essence::MPEG::AVC::NalUnitHeader;
using MXF::SDK::Essence::MPEG::AVC::NalUnitType;

/// Calls `visit` with the type and the bytes of each NAL unit before the first slice of an AVC edit unit, and gives
/// that slice's header, if there is a slice.
template <class Visitor>
std::optional<NalUnitHeader> visitUpToFirstSlice(Bytes unit, Visitor visit)
{
    for (Bytes rest = afterStartCode(unit); !rest.empty(); rest = afterStartCode(rest)) {
        const NalUnitHeader header = NalUnitHeader::fromByte(rest[0]);
        if (header.hasSliceHeader())
            return header;
        visit(header.nal_unit_type, untilStartCode(rest));
    }
    return std::nullopt;
}

inline std::optional<NalUnitHeader> firstSliceOf(Bytes unit)
{
    return visitUpToFirstSlice(unit, [](NalUnitType, Bytes) {});
}

} // namespace codecs
