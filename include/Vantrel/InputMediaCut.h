#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/Rational.h>

namespace Vantrel {

/// The part of the input that a job processes, in seconds on the input's timeline. The default is all of it.
class VANTREL_API InputMediaCut : public Core::PublicAllocation {
public:
    InputMediaCut() = default;
    InputMediaCut(Core::Rational inPoint, Core::Rational duration) : m_inPoint(inPoint), m_duration(duration) {}

    /// Compares by value: 1/2 equals 2/4.
    bool operator==(const InputMediaCut& other) const;

    Core::Rational m_inPoint{0, 1};
    /// Negative for a cut that runs to the end of the input; a session refuses 0.
    Core::Rational m_duration{-1, 1};
};

} // namespace Vantrel
