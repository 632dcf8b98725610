#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/Types.h>

namespace Vantrel::Core {

/// A fraction as it crosses the public interface: both numbers are kept as given, neither reduced nor checked.
class VANTREL_API Rational : public PublicAllocation {
public:
    constexpr Rational() = default;
    constexpr Rational(Int64 numerator, Int64 denominator) : m_numerator(numerator), m_denominator(denominator) {}

    constexpr Int64 numerator() const { return m_numerator; }
    constexpr Int64 denominator() const { return m_denominator; }

private:
    Int64 m_numerator = 0;
    Int64 m_denominator = 1;
};

} // namespace Vantrel::Core
