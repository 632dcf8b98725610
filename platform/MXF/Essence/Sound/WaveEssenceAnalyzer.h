#pragma once

#include "platform/MXF/Essence/EssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/SampleCadence.h"
#include "platform/MXF/Essence/Sound/WaveReader.h"

#include <cstdint>
#include <optional>

namespace MXF::SDK::GenericContainer::Wave {

/// The PCM of a Wave stream as ST 382 wraps it, cut to the edit rate in the cadence of `SampleCadence`. Without an
/// edit rate that is the sampling rate. Only the last unit can be short; its duration says so.
class WaveEssenceAnalyzer : public EssenceAnalyzer {
public:
    explicit WaveEssenceAnalyzer(DataIO::SliceSource_ptr source);

    /// Chooses the AES3 element and descriptor, for the same bytes.
    void wrapInAES3(bool aes3) { m_aes3 = aes3; }
    void wrappingScheme(Wrapping wrapping) { m_wrapping = wrapping; }

    /// Hands out so many edit units at a time, for edit rates as high as the sampling rate.
    void groupEditUnits(std::uint32_t count);

    const Essence::Wave::WaveReader& format() const { return m_wave; }

    EssenceAnalyzerType essenceAnalyzerType() const override { return EssenceAnalyzerType::Sound; }
    Mapping mapping() const override;
    bool isCBE() const override;
    bool unitsFillTheirBound() const override { return isCBE(); }
    void fillUp(EditUnit& unit, std::uint64_t position) const override;

    /// Follows from the rates; a size that was set is not needed and not used.
    std::uint32_t boundedEditUnitSize() const override;
    using EssenceAnalyzer::boundedEditUnitSize;

protected:
    bool analyzeStart() override;
    bool readUnit(EditUnit& unit) override;
    bool exhausted() const override { return m_remaining == 0 || m_reader.endOfStream(); }
    Metadata::Structural::FileDescriptor* createDescriptor(Metadata::PartitionMetadata& metadata) override;
    Templates::Rational32 streamEditRate() const override { return static_cast<int>(m_wave.samplesPerSecond()); }

private:
    /// Nothing until the rates are known. Every unit asks for it, so it is made again only when they change.
    const std::optional<Essence::SampleCadence>& cadence() const;
    bool endsInTheUnitBefore(std::uint64_t size) const;

    Essence::Wave::WaveReader m_wave;
    bool m_aes3 = false;
    Wrapping m_wrapping = Wrapping::Frame;
    std::uint32_t m_group = 1;
    std::uint64_t m_position = 0; ///< In edit units.
    std::uint64_t m_remaining = UINT64_MAX;

    struct CadenceOfRates {
        std::uint32_t samplingRate = 0;
        Templates::Rational32 editRate;
        std::optional<Essence::SampleCadence> cadence;
    };
    mutable CadenceOfRates m_cadence;
};

} // namespace MXF::SDK::GenericContainer::Wave
