/*
 * Copies a bounds box between the model's type and the platform's, in both directions, without
 * scaling or checking the values.
 */
#pragma once

#include "Model/BoundsBox.h"
#include "platform/AAF/FramingBoxes.h"

namespace Vantrel::AAF {

inline Moravel14::Zuvo::Generic::Descriptors::BoundsBox to_MoravelBoundsBox(const BoundsBox& box)
{
    // Members are matched by position, not by name.
    return {box.m_positionX, box.m_positionY, box.m_width, box.m_height};
}

inline BoundsBox from_MoravelBoundsBox(const Moravel14::Zuvo::Generic::Descriptors::BoundsBox& box)
{
    return {box.positionX, box.positionY, box.width, box.height};
}

} // namespace Vantrel::AAF
