#pragma once

#include "Core/Rates.h"
#include "Op1a/Forward.h"
#include "platform/MXF/Types/UMID32.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace Vantrel::Op1a {

/// Finds where the essence of a material package's track is stored in a finished file, and remembers the answers.
/// All track IDs are those of the material package; one that cannot be followed to a file package throws
/// `InvalidElement`. For one thread at a time.
class MXFContainerHelper {
public:
    /// Reads nothing. The reader must outlive the helper, and `metadata` is the one that the file is read by.
    MXFContainerHelper(MXFIO::Reader2& reader, std::shared_ptr<const PartitionMetadata> metadata);
    ~MXFContainerHelper();

    MXFIO::Reader2& containerReader() const { return m_reader; }
    /// Null if there is none.
    Structural::MaterialPackage* materialPackage() const;

    Structural::SourcePackage* sourcePackage(std::uint32_t trackID) const;
    /// Of the file package's track; never negative.
    std::int64_t trackOrigin(std::uint32_t trackID) const;
    /// Never null, and shared by the tracks of one file package.
    EssenceContainerIndexer* essenceContainerIndexer(std::uint32_t trackID) const;
    /// The edit rate 0 stands for the container's own. The helper must outlive the reader.
    std::unique_ptr<MXFIO::ElementReader> createElementReader(std::uint32_t trackID, const Rational32& editRate) const;

    /// Which delta entry of the index describes the track's element; false if the index cannot tell.
    bool deltaEntryIndex(std::uint32_t trackID, std::uint32_t& index) const;

    /// Where the element of a track's edit unit 0 is.
    struct FirstElement {
        std::uint64_t fileOffset; ///< Of its key.
        std::int64_t containerEditUnit;
        std::int64_t containerDuration;
        std::uint64_t valueLength;
    };
    /// Nothing, with a warning, unless there is such an element and it holds one edit unit.
    std::optional<FirstElement> firstElement(std::uint32_t trackID) const;

    /// The one element of a clip-wrapped track, and the edit units of the file package's track that its metadata has
    /// it hold, at that track's rate: by the track's duration, and by its descriptor's length (negative where it
    /// states none).
    struct Clip {
        std::uint64_t valueLength;
        std::int64_t editUnits;
        Rational32 editRate;
        std::int64_t describedEditUnits;
    };
    /// Nothing unless the track is clip-wrapped, its duration known and its clip there whole.
    std::optional<Clip> clipOf(std::uint32_t trackID) const;

private:
    struct MaterialTrackData {
        std::int64_t startPosition;
        Structural::SourcePackage* sourcePackage;
        std::uint32_t sourceTrackID;
        std::int64_t origin;
    };

    const Structural::Preface& preface() const;
    const Structural::SourceClip& querySourceClip(std::uint32_t trackID) const;
    const MaterialTrackData& materialTrackData(std::uint32_t trackID) const;

    MXFIO::Reader2& m_reader;
    const std::shared_ptr<const PartitionMetadata> m_metadata;
    mutable Structural::MaterialPackage* m_materialPackage = nullptr;
    mutable std::map<MXF::SDK::Types::UMID32, std::unique_ptr<EssenceContainerIndexer>> m_indexers;
    mutable std::map<std::uint32_t, MaterialTrackData> m_materialTracks;
    mutable std::map<std::uint32_t, std::optional<std::uint32_t>> m_deltaEntryIndices; ///< Empty: none matched.
};

} // namespace Vantrel::Op1a
