#pragma once

#include "platform/MXF/Essence/Picture/FramedAnalyzer.h"

#include <cstdint>

namespace MXF::SDK::GenericContainer::DV {

struct Variant;

/// DV frames (IEC 61834, ST 314, ST 370) as ST 383 wraps them. They pass unchanged, and the sound inside them is
/// never described as a track. Without validation, a frame with a damaged header is taken to be like the first.
class DVEssenceAnalyzer : public FramedAnalyzer {
public:
    explicit DVEssenceAnalyzer(DataIO::SliceSource_ptr source);

    EssenceAnalyzerType essenceAnalyzerType() const override { return EssenceAnalyzerType::Compound; }
    Mapping mapping() const override;

protected:
    Frame parseFrame() override;
    std::uint32_t streamEditUnitSize() const override;

private:
    const Variant* m_variant = nullptr;
};

} // namespace MXF::SDK::GenericContainer::DV
