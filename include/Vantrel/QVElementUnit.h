#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/QVBufferHolder.h>
#include <Vantrel/Rational.h>
#include <Vantrel/Types.h>
#include <Vantrel/Vector.h>

namespace Vantrel::DataIO {

/// The essence of one edit unit of one track, as host and library exchange it. Copies share the bytes.
class VANTREL_API QVElementUnit : public Core::PublicAllocation {
public:
    QVElementUnit(Core::Vector<QVBufferHolder> buffers, const Core::Optional<Core::Rational>& posTableOffsetInSeconds);
    QVElementUnit(QVBufferHolder buffer, const Core::Optional<Core::Rational>& posTableOffsetInSeconds);

    /// All the bytes in one holder: the unit's own if it has exactly one, and a copy otherwise.
    QVBufferHolder mergedBuffer() const;

    /// The bytes, as consecutive pieces.
    Core::Vector<QVBufferHolder> m_buffers;
    /// The temporal offset that an MXF index table records as a PosTable value, where it is known.
    Core::Optional<Core::Rational> m_posTableOffsetInSeconds;
};

} // namespace Vantrel::DataIO
