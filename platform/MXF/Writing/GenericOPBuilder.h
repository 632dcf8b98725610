#pragma once

#include "platform/MXF/Metadata/Structural/Queries.h"

#include <string>

namespace MXF::SDK::OPBuilders {

/// The application that writes a file, for its first identification.
struct Application {
    std::wstring companyName;
    std::wstring productName;
    std::wstring versionString;
    Types::UUID productUID;
    Types::ProductVersion productVersion;
};

enum class OperationalPattern {
    OP1a,  ///< ST 378.
    OPAtom ///< ST 390.
};

/// Owns the header metadata of a new file of ST 377-1 version 1.3, and builds the structure around its file package.
///
/// Life cycle: a `Mux` or `Wrapper` puts the file package into `metadata`; `createMaterialPackage`; `link`; then the
/// metadata goes to a `Creator`, which keeps the durations current. It may be edited at any time between its calls.
class GenericOPBuilder {
public:
    GenericOPBuilder(MetaMetadata::Dictionary_ptr dictionary, const Application& application,
                     const Types::TimeStamp& modificationDate, OperationalPattern pattern = OperationalPattern::OP1a);

    Metadata::PartitionMetadata& metadata() { return m_metadata; }
    Metadata::Structural::Preface& preface() { return m_preface; }

    /// Leaves the label of multiple wrappings out of the file's list of essence containers.
    void suppressMultipleWrappingsUL(bool suppress) { m_suppressesMultipleWrappings = suppress; }

    /// With a timecode track, unless the timecode is undefined.
    Metadata::Structural::MaterialPackage& createMaterialPackage(const Utils::TimeCode& start,
                                                                 const Templates::Rational32& editRate);

    /// Makes the material package play each essence track of the file package from its origin on. A file package
    /// without a timecode track gets one that reaches the material package's start timecode at the origin.
    void link(Metadata::Structural::MaterialPackage& material, Metadata::Structural::SourcePackage& filePackage);

    /// Derives the operational pattern, the list of essence containers and the durations from the file packages.
    void update();

private:
    std::vector<Types::UniversalLabel> essenceContainers() const;
    Types::UniversalLabel operationalPattern() const;

    Metadata::PartitionMetadata m_metadata;
    Metadata::Structural::Preface& m_preface;
    const OperationalPattern m_pattern;
    std::vector<const Metadata::Structural::SourcePackage*> m_filePackages;
    bool m_suppressesMultipleWrappings = false;
};

} // namespace MXF::SDK::OPBuilders
