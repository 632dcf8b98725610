#pragma once

#include "platform/MXF/Essence/EssenceAnalyzer.h"
#include "platform/MXF/KLV/Keys.h"

namespace MXF::SDK::GenericContainer {

inline constexpr KLV::Key systemMetadataPackKey = "060e2b34.02050101.0d010301.04010100"_ul;
/// Its last byte counts the items.
inline constexpr KLV::Key packageMetadataSetKey = "060e2b34.02430101.0d010301.04010200"_ul;
/// The tag of a package metadata item that holds a UMID (ST 331), whose length takes two bytes as every item's does.
inline constexpr std::uint8_t umidItemTag = 0x83;

/// Gives each content package its timecode.
class TimeCodeProvider {
public:
    virtual ~TimeCodeProvider() = default;
    /// Asked before the essence of that package is read. An undefined one means the frame after the last.
    virtual Utils::TimeCode nextTimeCode() = 0;
};

/// Gives each content package the value of its package metadata set (ST 385).
class PackageMetadataSetProvider {
public:
    virtual ~PackageMetadataSetProvider() = default;
    /// The items, each a tag of one byte, a length of two and a value; always of the same size. Adds their number to
    /// `itemCount`.
    virtual DataIO::Slice nextPackageMetadataSet(std::uint8_t& itemCount) = 0;
};

namespace Multiplexer {

/// The system item of ST 385. As an analyser it never ends and describes no track, and its units are whole packets.
class SystemItemGenerator final : public EssenceAnalyzer {
public:
    /// `label` names the essence container.
    SystemItemGenerator(const Templates::Rational32& editRate, const Utils::TimeCode& start,
                        const Types::UniversalLabel& label,
                        Templates::SharedPtr<PackageMetadataSetProvider> packageMetadata = nullptr);
    SystemItemGenerator(const Templates::Rational32& editRate, Templates::SharedPtr<TimeCodeProvider> timeCodes,
                        const Types::UniversalLabel& label,
                        Templates::SharedPtr<PackageMetadataSetProvider> packageMetadata = nullptr);

    /// Announces an item of the content packages.
    void announceItem(EssenceAnalyzerType type);

    EssenceAnalyzerType essenceAnalyzerType() const override { return EssenceAnalyzerType::System; }
    Mapping mapping() const override { return {m_label}; }

protected:
    bool analyzeStart() override { return true; }
    bool readUnit(EditUnit& unit) override;
    bool exhausted() const override { return false; }
    Metadata::Structural::FileDescriptor* createDescriptor(Metadata::PartitionMetadata&) override { return nullptr; }

private:
    void appendSystemMetadataPack(const Utils::TimeCode& timeCode);
    void appendPackageMetadataSet();

    const Types::UniversalLabel m_label;
    Templates::SharedPtr<TimeCodeProvider> m_timeCodes;
    Templates::SharedPtr<PackageMetadataSetProvider> m_packageMetadata;
    Utils::TimeCode m_nextTimeCode;
    std::uint8_t m_rateCode;
    std::uint8_t m_items = 0;
    std::uint16_t m_continuityCount = 0;
    std::vector<std::uint8_t> m_pack; ///< Kept, like the next, for its capacity.
    std::vector<std::uint8_t> m_bytes;
};

} // namespace Multiplexer
} // namespace MXF::SDK::GenericContainer
