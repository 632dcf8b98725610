#pragma once

#include "platform/AAF/Mobs/MediaSegment.h"
#include "platform/AAF/Types/TrackIndex.h"

namespace Moravel14::Zuvo::Generic {

/// One track of a `Filelist`: one source clip, which stands for a media file, and perhaps a filler on either side.
///
/// The source clip has the descriptor and names the physical mob and its slots. Its length is all that the file holds,
/// as a media writer sets it. Of that, the clip plays what follows the pre-charge, which is the segment's start time
/// plus the origin of the file's slot. All times are in edit units of the track.
class MediaTrack {
public:
    /// `index` is that of the first channel; a sound track takes one number for each of its channels.
    MediaTrack(const TrackIndex& index, const Rational32& editRate, std::uint32_t monoChannelsCount = 1)
        : m_index(index), m_editRate(editRate), m_monoChannelsCount(monoChannelsCount)
    {
    }

    const TrackIndex& trackIndex() const { return m_index; }
    const Rational32& editRate() const { return m_editRate; }
    std::uint32_t monoChannelsCount() const { return m_monoChannelsCount; }

    /// The file mob, by default a new one. Tracks with the same one share a file mob with a multiple descriptor.
    const MobID& ownerMobID() const { return m_ownerMobID; }
    void setOwnerMobID(const MobID& id) { m_ownerMobID = id; }

    /// Throws `OperationNotAllowed` for a second source clip, and for one without a descriptor.
    void AddSegment(MediaSegment segment);
    const std::vector<MediaSegment>& segments() const { return m_segments; }

    /// These, and all that concerns the pre-charge, throw `OperationNotAllowed` if there is no source clip.
    bool hasSourceClip() const;
    const MediaSegment& sourceClip() const;
    MediaSegment& sourceClip();

    std::int64_t segmentStartTime() const { return sourceClip().sourceStartTime; }
    void setSegmentStartTime(std::int64_t position) { sourceClip().sourceStartTime = position; }
    std::int64_t fileSlotOrigin() const { return m_fileSlotOrigin; }
    void setFileSlotOrigin(std::int64_t position) { m_fileSlotOrigin = position; }
    std::int64_t preCharge() const { return segmentStartTime() + m_fileSlotOrigin; }

    /// Lengths of the source clip, with the pre-charge and without the fillers; a negative one means none.
    /// A forced one holds over the real length, an estimated one only while that is unknown.
    void SetForceDuration(std::int64_t length) { m_forcedDuration = length; }
    void SetEstimatedDuration(std::int64_t length) { m_estimatedDuration = length; }

    /// For how long a segment plays; negative if unknown.
    std::int64_t computeSegmentActiveDuration(std::size_t index) const;

    /// Ends the track after so many units: shortens the segment that reaches that far and drops the fillers after it.
    /// A shorter track stays as it is.
    void trimTo(std::int64_t duration);

    /// How much the file holds, or is said or expected to; negative if unknown.
    std::int64_t storedDuration() const;

private:
    TrackIndex m_index;
    Rational32 m_editRate;
    std::uint32_t m_monoChannelsCount;
    MobID m_ownerMobID = MobID::createUnique();
    std::vector<MediaSegment> m_segments;
    std::int64_t m_fileSlotOrigin = 0;
    std::int64_t m_forcedDuration = unknownLength;
    std::int64_t m_estimatedDuration = unknownLength;
    std::int64_t m_trimmedDuration = unknownLength; ///< Of the source clip, without the pre-charge.
};

} // namespace Moravel14::Zuvo::Generic
