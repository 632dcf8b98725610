#pragma once

#include "Model/TrackInfo.h"
#include "platform/MXF/Types/TimeCode.h"

#include <cstdint>
#include <memory>

namespace Vantrel {

/// A track of the tape or imported file from which the material was first captured. `m_trackType` tells its kind.
/// Equality looks only at the fields of `TrackInfo`.
class PhysicalSourceTrackInfo : public TrackInfo {
public:
    void store(Kiv::ISerializer& serializer) const override;
    void load(const xercesc::DOMElement& element) override;

    std::shared_ptr<PhysicalSourceTrackInfo> clone() const;

    std::uint32_t m_physicalTrackNumber = 0;

protected:
    PhysicalSourceTrackInfo* doClone() const override;
};

/// The timecode track of the physical source.
class PhysicalSourceTimecodeTrackInfo final : public PhysicalSourceTrackInfo {
public:
    PhysicalSourceTimecodeTrackInfo();

    /// Throws `InvalidValue` while the timecode is not defined.
    void store(Kiv::ISerializer& serializer) const override;
    void load(const xercesc::DOMElement& element) override;

    std::shared_ptr<PhysicalSourceTimecodeTrackInfo> clone() const;

    MXF::SDK::Utils::TimeCode m_timecode;

private:
    PhysicalSourceTimecodeTrackInfo* doClone() const override;
};

} // namespace Vantrel
