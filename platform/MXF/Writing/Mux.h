#pragma once

#include "platform/MXF/Writing/Source.h"

namespace MXF::SDK::GenericContainer::Multiplexer {

/// Sets up a frame-wrapped essence container (ST 379): a content package for each edit unit, with an element of every
/// track in the order system, picture, sound, data.
///
/// The container lasts as long as its pictures or, without any, as its longest track. Sound and data that end earlier
/// are continued with silence and empty frames; what lasts longer is left unread.
class Mux {
public:
    /// `label` names the container as a whole.
    Mux(Metadata::PartitionMetadata& metadata, const Types::UniversalLabel& label,
        const Templates::Rational32& editRate);

    /// Starts every element on a multiple of this size; 0 is the same as 1.
    void kagSize(std::uint32_t size) { m_kagSize = size; }
    /// Makes the container last as long as its longest track even if it has pictures.
    void multiplexAllEssence(bool all) { m_multiplexesAll = all; }
    /// Ends the tracks at the duration that the analysers were given, as `Source::endsAtExpectedDuration` does.
    void endsAtExpectedDuration(bool ends) { m_endsAtExpectedDuration = ends; }
    /// Describes the essence in this package, taking its essence tracks in order, in place of a new one.
    void sourcePackage(Metadata::Structural::SourcePackage& package) { m_package = &package; }

    /// The tracks keep the order of these calls. With `pad`, fill gives all elements of an analyser that has a bounded
    /// edit unit size the same room. `startOffset` is the time in seconds from the start of the first edit unit to
    /// that of the essence, for the index's PosTable.
    void addAnalyzer(EssenceAnalyzer_ptr analyzer, bool pad, const Templates::Rational64& startOffset = 0);

    /// Preloads the analysers and describes their tracks in the metadata.
    std::unique_ptr<Source> commit();

private:
    class FrameWrappedSource;

    struct Input {
        EssenceAnalyzer_ptr analyzer;
        bool pad;
        Templates::Rational64 startOffset;
    };

    Metadata::PartitionMetadata& m_metadata;
    Types::UniversalLabel m_label;
    Templates::Rational32 m_editRate;
    std::uint32_t m_kagSize = 1;
    bool m_multiplexesAll = false;
    bool m_endsAtExpectedDuration = false;
    Metadata::Structural::SourcePackage* m_package = nullptr;
    std::vector<Input> m_inputs;
};

} // namespace MXF::SDK::GenericContainer::Multiplexer
