#pragma once

#include "Kiv/Basic/EnumHelper.h"

#include <Vantrel/IConfig.h>

template <>
const Kiv::Basic::EnumTable<Vantrel::Utilities::AES3ChannelStatusDataBitOrdering>
    Kiv::Basic::EnumToStringMap<Vantrel::Utilities::AES3ChannelStatusDataBitOrdering>::s_instance;
