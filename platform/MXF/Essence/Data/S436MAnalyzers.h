#pragma once

#include "platform/MXF/Essence/EssenceAnalyzer.h"

namespace MXF::SDK::GenericContainer::S436M {

/// The frames of ST 436-1, one in each edit unit: a count and so many packets or lines. Only the structure that both
/// kinds share is checked, so either analyser reads either kind.
class S436MAnalyzer : public EssenceAnalyzer {
public:
    S436MAnalyzer(DataIO::SliceSource_ptr source, const Templates::Rational32& editRate);

    EssenceAnalyzerType essenceAnalyzerType() const override { return EssenceAnalyzerType::Data; }
    void fillUp(EditUnit& unit, std::uint64_t position) const override;

protected:
    /// A data track may be empty, and its descriptor needs nothing of the stream.
    bool analyzeStart() override { return true; }
    bool readUnit(EditUnit& unit) override;
};

/// Ancillary packets.
class ANCPacketsAnalyzer : public S436MAnalyzer {
public:
    using S436MAnalyzer::S436MAnalyzer;
    Mapping mapping() const override;

protected:
    Metadata::Structural::FileDescriptor* createDescriptor(Metadata::PartitionMetadata& metadata) override;
};

/// Lines of the vertical blanking interval.
class VBIDataAnalyzer : public S436MAnalyzer {
public:
    using S436MAnalyzer::S436MAnalyzer;
    Mapping mapping() const override;

protected:
    Metadata::Structural::FileDescriptor* createDescriptor(Metadata::PartitionMetadata& metadata) override;
};

} // namespace MXF::SDK::GenericContainer::S436M
