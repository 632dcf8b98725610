#pragma once

#include "Core/Rates.h"
#include "Model/Forward.h"
#include "platform/MXF/DataIO/Slice.h"
#include "platform/MXF/Types/Rational.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace Vantrel::OpAtom {

class MoravelReadingObjectsContainer;

/// The start timecode of a master clip in seconds since midnight, by which its readers find each track in its atom.
/// Throws `InvalidFormat` for a timecode other than 0 without the physical source's timecode track, whose rate it
/// counts.
MXF::SDK::Templates::Rational64 startOffsetOf(const AssetInfo& asset);

/// Reads the edit units of one track of an OP-Atom master clip from its atom file, which may still be written.
///
/// Positions are seconds on the asset's timeline; they pass through the master mob to the frames of the file. A seek
/// works out how many frames before the position must be decoded (the pre-charge), `rollout` how many after an end.
///
/// Life cycle: the constructor opens the file, retrying for about 10 s (`IOError`, or `NotFound` when the file names
/// no master mob); then seeks and reads. A file that is still incomplete throws the AAF layer's `IndexOutOfBounds` or
/// `InvalidFile` for what is not there yet: `recreateContainer` looks at it again, keeping the position. A reader whose
/// re-opening failed must not read again.
///
/// Positions, reads and re-openings are for the thread that owns the reader. The size and duration questions, and
/// `signalCompletion`, may be asked from any thread at any time.
class MoravelOpAtomEssenceReader {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    using Seconds = MXF::SDK::Templates::Rational64;

    struct PositionToken {
        std::int64_t m_masterPosition = 0;
        std::int64_t m_frameIndex = 0;
        bool m_startsAfterSeek = false; ///< The next frame is the first after a seek.
    };

    enum class CompletionState : std::uint32_t {
        UNKNOWN = 0,
        INCOMPLETE = 1,
        COMPLETE_PENDING = 2, ///< Seen complete; the grace period that all readers of the source share runs.
        COMPLETE = 3,
        COMPLETION_SIGNALLED = 4, ///< Final.
    };

    /// How long a file seen complete after it was seen growing waits before it counts as complete.
    static constexpr std::chrono::seconds completionGracePeriod{1};

    /// `completionDeadline` is shared by all readers of one source and must outlive them; it is touched only while a
    /// container is opened. `startOffset` is the asset's start timecode in seconds; a negative duration is unknown.
    MoravelOpAtomEssenceReader(MoravelReadingObjectsContainer& container, std::optional<TimePoint>& completionDeadline,
                               EssenceTrackInfo_const_ptr trackInfo, const Seconds& startOffset,
                               const Seconds& assetDuration, bool scrubbing);
    MoravelOpAtomEssenceReader(MoravelOpAtomEssenceReader&&) noexcept;
    MoravelOpAtomEssenceReader& operator=(MoravelOpAtomEssenceReader&&) noexcept;
    ~MoravelOpAtomEssenceReader();

    const EssenceTrackInfo_const_ptr& trackInfo() const;
    const Rational32& editRate() const;

    /// Moves to the position, clamped to the track's fillers and the asset's duration; `preCharge` receives the
    /// seconds that are read before it. A failure may leave the position changed: restore a saved token.
    void seek(const Seconds& position, Seconds& preCharge);
    PositionToken savePosition() const;
    void restorePosition(const PositionToken& token);
    std::int64_t currentFrameIndex() const;
    bool allPrechargeIsRead() const;
    /// Whether a unit after the pre-charge has been read: the pre-charge alone plays nothing.
    bool hasReadAUnitToPlay() const;

    /// The seconds after the end position that must be read for the frames before it to be decoded.
    Seconds rollout(const Seconds& endPosition) const;

    /// The next edit unit, or a null slice when there is none (yet, or any more). Each slice holds its own block.
    MXF::SDK::DataIO::Slice nextFrame();

    // Growth.

    void recreateContainer();
    bool isComplete() const;
    /// Nanoseconds since the epoch at which the size last changed; 0 if unknown.
    std::uint64_t lastResizeTime() const;
    std::uint64_t availableFileSize() const;
    /// The seconds of essence that are there now.
    Seconds availableDuration() const;
    /// The edit units that the file's own metadata gives its master track; empty where it gives none or the file is
    /// not open. For the thread that owns the reader.
    std::optional<std::int64_t> promisedLength() const;
    /// True if the file has grown since it was last looked at; always false once it is complete.
    bool refreshContainerSizeInfoIfIncomplete();
    void signalCompletion();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::OpAtom
