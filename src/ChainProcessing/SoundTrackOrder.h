#pragma once

#include "platform/MXF/Types/Factories.h"
#include "platform/MXF/Types/UUID.h"

#include <cstdint>
#include <tuple>

namespace Vantrel::ChainProcessing {

/// The place of a sound track among those of the target: the ordinals of its first channel. The default sorts last.
struct SoundTrackOrder {
    /// The UUID takes no part.
    bool operator<(const SoundTrackOrder& other) const
    {
        return std::tie(trackOrder, channelOrder) < std::tie(other.trackOrder, other.channelOrder);
    }

    std::uint64_t trackOrder = UINT64_MAX;
    std::uint64_t channelOrder = UINT64_MAX;
    MXF::SDK::Types::UUID channelUUID = MXF::SDK::Types::Factories::UID::generateUUID();
};

} // namespace Vantrel::ChainProcessing
