#pragma once

#include "platform/MXF/Essence/Picture/FramedAnalyzer.h"

#include <cstdint>

namespace MXF::SDK::GenericContainer::QvxUncompressed {

/// Uncompressed frames that each start with a `FrameHeader`, which has no frame rate.
class QvxUncompressedEssenceAnalyzer : public FramedAnalyzer {
public:
    QvxUncompressedEssenceAnalyzer(DataIO::SliceSource_ptr source, const Templates::Rational32& editRate);

    Mapping mapping() const override;

protected:
    Frame parseFrame() override;
    bool mayStartWithZero() const override { return false; }
    std::uint32_t streamEditUnitSize() const override { return m_frameSize; }

private:
    std::uint32_t m_frameSize = 0;
};

} // namespace MXF::SDK::GenericContainer::QvxUncompressed
