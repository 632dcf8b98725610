/*
 * Gives the single DeviceType value its text through an EnumToStringMap table that is initialized
 * without code at run time.
 */
#include "PresetsAndOverrides/DeviceType.h"

namespace Kiv::Basic {

namespace {

using Vantrel::PresetsAndOverrides::DeviceType;

constexpr EnumEntry<DeviceType> deviceTypeNames[] = {
    {DeviceType::NEXIO, L"Nexio"},
};

} // namespace

template <>
constinit const EnumTable<DeviceType> EnumToStringMap<DeviceType>::s_instance{deviceTypeNames};

} // namespace Kiv::Basic
