#pragma once

#include "Processors/Op1a/ConstraintFlags.h"
#include "platform/MXF/Essence/EssenceAnalyzer.h"

#include <cstdint>

namespace Vantrel::Processors::Op1a {

namespace Structural = MXF::SDK::Metadata::Structural;

/// What every customizer knows, whatever its essence: its track and the delivery rules in force.
class AnalyzerCustomizerImpl {
public:
    explicit AnalyzerCustomizerImpl(const ConstraintFlags& flags) : m_flags(flags) {}

    void storeTrackID(std::uint32_t trackID) { m_trackID = trackID; }

    /// The descriptor itself or, of a multiple descriptor, the one that is linked to the track, or else the only
    /// unlinked one of the analyser's kind. Throws `InvalidState` if there is no such one.
    Structural::FileDescriptor& determineSpecificDescriptor(Structural::FileDescriptor& descriptor,
                                                            MXF::SDK::GenericContainer::EssenceAnalyzerType kind) const;

    bool applyARDZDFHDFConstraint() const { return m_flags.m_ardZdfHdf; }
    bool applyARDZDFSDFConstraint() const { return m_flags.m_ardZdfSdf; }
    bool applyARDZDFConstraint() const { return m_flags.m_ardZdfHdf || m_flags.m_ardZdfSdf; }
    bool applyIMFConstraint() const { return m_flags.m_imfTrackFile; }
    /// A Sony XDCAM delivery follows every rule of RDD 9.
    bool applySMPTERDD9Constraint() const { return m_flags.m_smpteRdd9 || m_flags.m_sonyXdcam; }
    bool applySonyXDCAMConstraint() const { return m_flags.m_sonyXdcam; }

private:
    ConstraintFlags m_flags;
    std::uint32_t m_trackID = 0;
};

} // namespace Vantrel::Processors::Op1a
