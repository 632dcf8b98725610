#pragma once

#include "Kiv/Basic/EnumHelper.h"

#include <cstdint>

namespace Vantrel::Utilities {

/// The order of the bits in each byte of the AES3 channel-status data that the library writes.
enum class AES3ChannelStatusDataBitOrdering : std::int32_t {
    Preserve = 0, ///< As in the source.
    LSBFirst = 1,
    MSBFirst = 2,
};

} // namespace Vantrel::Utilities

template <>
const Kiv::Basic::EnumTable<Vantrel::Utilities::AES3ChannelStatusDataBitOrdering>
    Kiv::Basic::EnumToStringMap<Vantrel::Utilities::AES3ChannelStatusDataBitOrdering>::s_instance;
