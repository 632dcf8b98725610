#pragma once

#include "platform/MXF/Writing/Source.h"

namespace MXF::SDK::GenericContainer::ClipWrapper {

/// Sets up a clip-wrapped essence container (ST 379): one track, whose essence is the value of one packet.
///
/// The packet has the length 0 until the footer is written. On a sink that cannot seek its length must be known in
/// advance: the edit units must be of one size and the analyser must have been given the exact duration.
class Wrapper {
public:
    Wrapper(Metadata::PartitionMetadata& metadata, const Templates::Rational32& editRate);

    /// Ends the packet's fill on a multiple of this size.
    void kagSize(std::uint32_t size) { m_kagSize = size; }
    /// Describes the essence in this package, taking its first essence track, in place of a new one.
    void sourcePackage(Metadata::Structural::SourcePackage& package) { m_package = &package; }

    /// Takes one analyser, whatever wrapping that names: label and key are turned into those of clip wrapping.
    void addAnalyzer(EssenceAnalyzer_ptr analyzer);

    /// Preloads the analyser and describes its track in the metadata.
    std::unique_ptr<Source> commit();

private:
    class ClipWrappedSource;

    Metadata::PartitionMetadata& m_metadata;
    Templates::Rational32 m_editRate;
    std::uint32_t m_kagSize = 1;
    Metadata::Structural::SourcePackage* m_package = nullptr;
    EssenceAnalyzer_ptr m_analyzer;
};

} // namespace MXF::SDK::GenericContainer::ClipWrapper
