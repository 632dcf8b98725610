#pragma once

#include "Core/Rates.h"
#include "platform/MXF/Writing/CreatorListeners.h"

namespace MXF::SDK::Metadata::Structural {
class GenericPackage;
class MaterialPackage;
class SourcePackage;
} // namespace MXF::SDK::Metadata::Structural

namespace Vantrel::Processors::Op1a {

/// Corrects the lengths of the material and the top-level file package before each partition's metadata is written,
/// from what the picture analyser has found so far: the pre-charge is stored but not played.
///
/// The analyser reports while the creator pulls it and the creator calls this between units, on one thread.
class PredictiveMetadataSerializationListener final : public MXF::SDK::MXFIO::PartitionMetadataSerializationListener {
public:
    /// `markRIPPresent` has every Preface announce a random index pack.
    explicit PredictiveMetadataSerializationListener(bool markRIPPresent) : m_markRIPPresent(markRIPPresent) {}

    void beforeSerialization(std::uint64_t position, MXF::SDK::Packs::PartitionPack::PartitionKind kind,
                             MXF::SDK::Metadata::PartitionMetadata& metadata) override;

    /// In seconds.
    void setPreCharge(const Rational64& preCharge) { m_preCharge = preCharge; }
    /// In seconds; negative while unknown.
    void setTargetDuration(const Rational64& duration) { m_targetDuration = duration; }
    /// In edit units, the pre-charge included; negative while unknown.
    void setContainerDuration(std::int64_t duration) { m_containerDuration = duration; }

private:
    using GenericPackage = MXF::SDK::Metadata::Structural::GenericPackage;
    using MaterialPackage = MXF::SDK::Metadata::Structural::MaterialPackage;
    using SourcePackage = MXF::SDK::Metadata::Structural::SourcePackage;

    void correctContainerDuration(MaterialPackage& material, SourcePackage& source) const;
    static Rational32 editRate(const SourcePackage& package);
    static std::int64_t origin(const SourcePackage& package);
    static void updatePackageLength(GenericPackage& package, std::int64_t length);

    const bool m_markRIPPresent;
    Rational64 m_preCharge = 0;
    Rational64 m_targetDuration = -1;
    std::int64_t m_containerDuration = -1;
};

} // namespace Vantrel::Processors::Op1a
