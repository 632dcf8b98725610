#pragma once

#include "platform/MXF/Essence/Picture/D10.h"
#include "platform/MXF/Essence/Sound/S331MElement.h"

#include <cstdint>
#include <optional>

namespace MXF::SDK::GenericContainer::AES3 {

/// 8-channel AES3 elements (ST 331), the sound of D-10 (ST 386): one in each edit unit. The descriptor counts the
/// channels up to the last valid one, and says 24 bits, which an element always has room for.
class AES3EssenceAnalyzer : public EssenceAnalyzer {
public:
    /// The class of the picture, which shares the container label.
    using S356MConstraints = D10::BitRateClass;

    AES3EssenceAnalyzer(DataIO::SliceSource_ptr source, S356MConstraints constraints);

    EssenceAnalyzerType essenceAnalyzerType() const override { return EssenceAnalyzerType::Sound; }
    Mapping mapping() const override;
    void fillUp(EditUnit& unit, std::uint64_t position) const override;

protected:
    bool analyzeStart() override;
    bool readUnit(EditUnit& unit) override;
    Metadata::Structural::FileDescriptor* createDescriptor(Metadata::PartitionMetadata& metadata) override;
    Templates::Rational32 streamEditRate() const override;
    std::uint32_t streamEditUnitSize() const override;

private:
    std::optional<Essence::S331MElementHeader> peekHeader(std::uint64_t offset);

    const S356MConstraints m_constraints;
    Essence::S331MElementHeader m_first;
};

} // namespace MXF::SDK::GenericContainer::AES3
