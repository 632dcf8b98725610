#pragma once

#include "platform/MXF/Reading/ContainerIndex.h"
#include "platform/MXF/Reading/ContainerTrack.h"
#include "platform/MXF/Reading/ContentStorageProfile.h"
#include "platform/MXF/Reading/ElementReader.h"
#include "platform/MXF/Reading/Reader2.h"

#include <chrono>
#include <map>
#include <memory>

namespace MXF::SDK::Metadata::Structural {
class EssenceContainerData;
}

namespace MXF::SDK::MXFIO {

class PictureHeaderIndex;

/// One essence container of a file: its tracks, its index and the way it is wrapped. It must outlive the element
/// readers it makes, as the file's reader must outlive it; the metadata is needed during construction only.
class ContentStorageReader {
public:
    /// Reads nothing. Throws `InvalidFormat` unless the set names a BodySID and a file package with essence tracks.
    ContentStorageReader(Reader2& reader, const Metadata::Structural::EssenceContainerData& container,
                         ContentStorageProfile_ptr profile = nullptr);
    ~ContentStorageReader();

    void setContentStorageProfile(ContentStorageProfile_ptr profile);
    const ContentStorageProfile& profile() const { return *m_profile; }

    /// The listener must outlive this object.
    void registerPosTableFixingDecisionListener(PosTableFixingDecisionListener* listener)
    {
        m_posTableListener = listener;
    }

    /// A reader of one track of the file package, whose edit unit 0 lies `startPosition` units of the track after its
    /// origin and whose edit units last 1/`editRate`. Throws `NotFound` for a track that the container lacks.
    std::unique_ptr<ElementReader> elementReader(std::uint32_t trackID, std::int64_t startPosition,
                                                 const Templates::Rational32& editRate);

    /// The rate of the container's edit units.
    Templates::Rational32 editRate();

    bool hasIndexingInformation() { return !m_index.around(0).empty(); }
    ContainerIndex& index() { return m_index; }
    /// What tells the order of a track's pictures and where decoding can start: the index, where it reaches the end of
    /// the track or the file grows; else, for frame-wrapped long GOPs of a coding whose headers can be read, the index
    /// as far as it reaches, and from there on what those headers give.
    ContainerIndex& pictureIndex(const ContainerTrack& track);

    /// How many edit units the index covers now; 0 without an index.
    std::int64_t indexedDuration();
    /// Where the footer stands before the offset that its own pack states, as where a copy cut short was given the
    /// footer of the whole file: the edit units that an index of one size for all edit units, which counts none,
    /// places before where the footer states that it stands, and how many bytes short of it the footer stands.
    /// Nothing where the footer stands where it states, or where the index counts its edit units.
    struct StatedEnd {
        std::int64_t units;
        std::uint64_t missingBytes;
    };
    std::optional<StatedEnd> endThatTheFooterStates();

    /// Catches up with a file that has grown by much, as the profile allows.
    void refreshSource();

    /// The packet at the position of the file reader's `klvReader`, which moves on.
    std::optional<KLV::Packet> nextKLV() { return m_reader.klvReader().nextKLV(); }

    Reader2& reader() const { return m_reader; }
    std::uint32_t bodySID() const { return m_bodySID; }
    const std::vector<ContainerTrack>& tracks() const { return m_tracks; }

    /// Null if there is none.
    const ContainerTrack* track(std::uint32_t trackID) const;
    /// Where a PCM track's descriptor gives two sizes of a sample, cuts its samples by `bytes` from then on, as the
    /// caller has found them to be; otherwise, or for 0, false and nothing changes.
    bool settleSampleSize(std::uint32_t trackID, std::uint32_t bytes);
    const ContainerTrack* trackOfElement(const KLV::Key& key) const;

    /// The first element of the track, whose value need not be there yet; nothing if it has none. Throws
    /// `NotEnoughData` where the data ends before it.
    std::optional<KLV::Packet> firstElementOf(const ContainerTrack& track);
    /// Whether all the track's essence is one packet. Unless the label says so this looks at the first element, and
    /// throws `NotEnoughData` before that is there.
    bool isClipWrapped(const ContainerTrack& track);
    bool isCustomWrapped(const ContainerTrack& track) const;

    /// Whether the elements of a track that is not clip-wrapped keep a pace of their own, and not that of the content
    /// packages, which the index counts.
    bool isFreeRunning(const ContainerTrack& track);

    /// From the start of an edit unit to that of the track's element at a stream offset, in seconds, by the PosTable.
    Templates::Rational64 startOffset(const ContainerTrack& track, std::int64_t editUnit, std::uint64_t streamOffset);

private:
    /// Also where the track's length is not known.
    bool isIndexedToTheEnd(const ContainerTrack& track);
    bool holdsOneClip();
    bool spansSeveralEditUnits(const KLV::Packet& element);
    std::uint64_t streamSize();

    Reader2& m_reader;
    std::uint32_t m_bodySID;
    std::vector<ContainerTrack> m_tracks;
    ContainerIndex m_index;
    ContentStorageProfile_ptr m_profile;
    PosTableFixingDecisionListener* m_posTableListener = nullptr;
    std::map<std::uint32_t, bool> m_posTableIsInSeconds; ///< By track ID, once the question has come up.
    std::optional<bool> m_holdsOneClip;
    std::optional<std::chrono::steady_clock::time_point> m_lastSearch;
    /// Null for a track whose pictures the file's index alone tells of.
    std::map<const ContainerTrack*, std::unique_ptr<PictureHeaderIndex>> m_pictureHeaderIndexes;
};

} // namespace MXF::SDK::MXFIO
