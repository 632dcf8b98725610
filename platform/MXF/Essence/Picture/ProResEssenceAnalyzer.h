#pragma once

#include "platform/MXF/Essence/Picture/FramedAnalyzer.h"

#include <cstdint>

namespace MXF::SDK::GenericContainer::ProRes {

/// ProRes (RDD 36) as RDD 44 wraps it. The bitstream names neither its depth nor its profile: give the profile's
/// label to `essenceCoding`, or 4:2:2 is called HQ and 4:4:4 is called 4444.
class ProResEssenceAnalyzer : public FramedAnalyzer {
public:
    ProResEssenceAnalyzer(DataIO::SliceSource_ptr source, std::uint32_t componentDepth);

    Mapping mapping() const override;

protected:
    Frame parseFrame() override;

private:
    std::uint8_t m_depth;
};

} // namespace MXF::SDK::GenericContainer::ProRes
