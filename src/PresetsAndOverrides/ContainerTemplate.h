#pragma once

#include "Kiv/Basic/EnumHelper.h"

#include <cstdint>

namespace Vantrel::PresetsAndOverrides {

/// A named set of rules that a target's container is asked to follow.
enum class ContainerTemplate : std::int32_t {
    ARD_ZDF_HDF = 0,
    ARD_ZDF_SDF = 1,
    AS11 = 2,
    CLOSED_METADATA = 3,
    D10_WRAPPED_IMX = 4,
    ENCODE_ZUVO_PHYSICAL_SOURCE = 5,
    GENERICALLY_WRAPPED_IMX = 6,
    IMF_TRACK_FILE = 7,
    REQUEST_CBE_WRAPPING = 8,
    SMPTE_RDD9 = 9,
    SONY_XAVC = 10,
    SONY_XDCAM = 11,
};

} // namespace Vantrel::PresetsAndOverrides

template <>
const Kiv::Basic::EnumTable<Vantrel::PresetsAndOverrides::ContainerTemplate>
    Kiv::Basic::EnumToStringMap<Vantrel::PresetsAndOverrides::ContainerTemplate>::s_instance;
