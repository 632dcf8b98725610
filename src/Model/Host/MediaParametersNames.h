/*
 * Declares the text table for the descriptor types of physical-source mobs, for sources that
 * convert them.
 */
#pragma once

#include "Kiv/Basic/EnumHelper.h"

#include <Vantrel/MediaParameters.h>

template <>
const Kiv::Basic::EnumTable<Vantrel::MediaParameters::PhysicalSourceMobDescriptorType>
    Kiv::Basic::EnumToStringMap<Vantrel::MediaParameters::PhysicalSourceMobDescriptorType>::s_instance;
