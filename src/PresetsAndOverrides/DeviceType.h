#pragma once

#include "Kiv/Basic/EnumHelper.h"

#include <cstdint>

namespace Vantrel::PresetsAndOverrides {

/// The kind of device to which a target is written.
enum class DeviceType : std::int32_t {
    NEXIO = 0,
};

} // namespace Vantrel::PresetsAndOverrides

template <>
const Kiv::Basic::EnumTable<Vantrel::PresetsAndOverrides::DeviceType>
    Kiv::Basic::EnumToStringMap<Vantrel::PresetsAndOverrides::DeviceType>::s_instance;
