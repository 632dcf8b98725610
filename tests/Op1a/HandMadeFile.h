#pragma once

#include "platform/MXF/Index/IndexTableSegment.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "tests/Support/TempDirectory.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace TestSupport {

/// An MXF file in a layout that no other writer at hand produces. It starts from the metadata of an existing file,
/// whose essence it leaves out; the whole index goes into the footer.
class HandMadeFile {
public:
    using Track = MXF::SDK::Metadata::Structural::TimelineTrack;
    using Package = MXF::SDK::Metadata::Structural::SourcePackage;

    explicit HandMadeFile(const std::string& model);

    MXF::SDK::Metadata::PartitionMetadata& metadata() const { return *m_metadata; }
    /// The essence tracks of the material package, and those that they play.
    Track& materialTrack(std::size_t track) const;
    Track& fileTrack(std::size_t track) const;
    MXF::SDK::Metadata::Structural::FileDescriptor& descriptor(std::size_t track) const;

    /// Gives the track a file package and an essence container, without an index, of its own.
    void moveToOwnContainer(std::size_t track);
    /// Makes a data track of it.
    void turnIntoData(std::size_t track, MXF::SDK::Metadata::Structural::FileDescriptor& descriptor);

    /// The next element starts an edit unit, which the index lists so.
    void indexEditUnit(MXF::SDK::IndexTables::IndexEntry entry);
    /// Starts a partition when the track is in another container than the one before.
    void addElement(std::size_t track, const std::string& value);

    /// Gives the path.
    std::string write();

private:
    struct Body {
        std::uint32_t bodySID;
        std::uint64_t bodyOffset;
        std::vector<std::uint8_t> essence = {};
    };

    Package& filePackage(std::size_t track) const;
    MXF::SDK::Metadata::Structural::EssenceContainerData& container(std::size_t track) const;

    TempDirectory m_folder;
    MXF::SDK::Metadata::PartitionMetadata_ptr m_metadata;
    std::vector<Body> m_bodies;
    std::map<std::uint32_t, std::uint64_t> m_streamSizes; ///< By BodySID.
    MXF::SDK::IndexTables::IndexTableSegment m_index;
};

} // namespace TestSupport
