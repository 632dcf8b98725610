#pragma once

#include "platform/MXF/Index/IndexTableSegment.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Packs/PartitionPack.h"

#include <string>
#include <vector>

namespace TestSupport {

/// A finished MXF file of one essence container, taken apart by walking its packets, trusting none of its offsets.
/// Construction fails the test where the file contradicts itself: pointers, byte counts, grid, random index pack, and
/// index entries that do not lead to the elements.
class MxfLayout {
public:
    /// A packet of essence or of a system item.
    struct Element {
        MXF::SDK::KLV::Key key;
        std::uint64_t streamOffset;
        std::string value;
        std::uint64_t keyOffset;   ///< In the file.
        std::uint64_t valueOffset; ///< In the file.
    };

    struct Partition {
        MXF::SDK::Packs::PartitionPack pack;
        MXF::SDK::Metadata::PartitionMetadata_ptr metadata;
        std::vector<MXF::SDK::IndexTables::IndexTableSegment> segments;
        std::vector<Element> elements;
    };

    explicit MxfLayout(const std::string& path);

    /// Such as "Hm B[250] Bi[10] Fmi RIP": each partition's kind, in lower case while it is open, then "m" for
    /// metadata, "i" for index segments, and the number of content packages.
    std::string outline() const;

    /// The first set of a class in the header metadata.
    template <class Set>
    Set& first() const
    {
        return *partitions.front().metadata->sets<Set>().at(0);
    }

    /// The entries of the index, each edit unit once.
    std::vector<MXF::SDK::IndexTables::IndexEntry> indexEntries() const;
    /// Of every content package, the value of the packet at a place in it.
    std::vector<std::string> valuesAt(std::size_t place) const;
    /// Of every content package, the packet at a place in it, where a test that damages or cuts the file finds it.
    std::vector<const Element*> elementsAt(std::size_t place) const;

    std::vector<Partition> partitions;
    bool hasRIP = false;

private:
    void checkPointers() const;
    void checkIndex() const;

    std::vector<std::vector<Element>> m_packages;
};

/// Where each item of a local tag starts, in every local set of a file's packets, so that a test may change one: those
/// of the metadata in each partition that repeats it, and none in the essence.
std::vector<std::uint64_t> localItemOffsets(const std::string& file, std::uint16_t tag);

/// Of each sound track of the file package, one mono channel at 48 kHz, the 32-bit samples that ffmpeg decodes from
/// the track's origin to its end: what a player plays. ffmpeg itself ignores origins.
std::vector<std::string> playedSoundChannels(const std::string& path);

} // namespace TestSupport
