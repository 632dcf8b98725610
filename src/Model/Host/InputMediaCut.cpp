/*
 * Treats two cuts as equal when in point and duration both match as Rational64 values, using that
 * type's comparison instead of Core::Rational's.
 */
#include <Vantrel/InputMediaCut.h>

#include "platform/MXF/Types/Rational.h"

namespace Vantrel {

namespace {

MXF::SDK::Templates::Rational64 reduced(const Core::Rational& value)
{
    return {value.numerator(), value.denominator()};
}

} // namespace

bool InputMediaCut::operator==(const InputMediaCut& other) const
{
    return reduced(m_inPoint) == reduced(other.m_inPoint) && reduced(m_duration) == reduced(other.m_duration);
}

} // namespace Vantrel
