/*
 * Reads one track of an OP-Atom clip, frame by frame, from an atom file that may still be growing.
 * The public class forwards to `Impl`, which keeps everything that belongs to one opening of the
 * file in a `PartTime` and replaces that as a whole. Construction opens the file, `seek` turns a
 * time into a frame index that includes the pre-charge, and `nextFrame` reads on from there. Other
 * threads may ask for sizes and lengths meanwhile: these questions go through three functions
 * guarded by a mutex, which answer from memory while no file is open. The completion state
 * outlives each opening and decides when a file that was growing counts as finished.
 */
#include "OpAtom/MoravelOpAtomEssenceReader.h"

#include "AAF/SoundSampleSizeDeduction.h"
#include "Core/TimeUtils.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/DataIO/FileHandler.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "Model/PhysicalSourceTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "OpAtom/MoravelReadingObjectsContainer.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/Media/MPEG2SequenceHeader.h"
#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Media/MediaIF.h"
#include "platform/AAF/Mobs/MasterMobIF.h"

#include <Vantrel/Features.h>

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace Vantrel::OpAtom {

using Moravel14::Zuvo::Generic::ContainerIF;
using Moravel14::Zuvo::Generic::MasterMobIF;
using Moravel14::Zuvo::Generic::MediaIF;
using Moravel14::Zuvo::Generic::MobIF;
using SizeInfo = ContainerIF::SizeInfo;
using Slice = MXF::SDK::DataIO::Slice;
using Seconds = MoravelOpAtomEssenceReader::Seconds;
using State = MoravelOpAtomEssenceReader::CompletionState;

namespace {

// The limit is looked at only after a failed try, so there is at least one try. With the pause of
// one second, tries that fail at once start at about 0, 1, 2 and so on up to 10 seconds, which
// makes eleven at most.
constexpr std::chrono::seconds openingTimeLimit{10};
constexpr std::chrono::seconds openingRetryPause{1};

/// After the tries: the refusal's own sentence, then why the file gave no atom, in the words of a file that cannot be
/// opened where the system refuses it.
[[noreturn]] void refuseUnopenedAtom(const std::wstring& path, int tries)
{
    const std::wstring stated =
        KIV_TEXT(L"Error opening container&media for file '" << path << L"' in " << tries << L" tries.");
    // The file is opened here only to provoke the system's own refusal, whose message then
    // completes the sentence. If the system does open it, control falls through to the explanation
    // about the header.
    try {
        const Kiv::DataIO::FileHandler file(path, Kiv::DataIO::FileIO::OpenForRead);
    } catch (const Exceptions::IOError& refusal) {
        KIV_THROW(IOError, stated << L" " << refusal.message());
    }
    KIV_THROW(IOError, stated << L" The file holds no atom that can be read: its header is missing or damaged, as in "
                                 L"a file still being written or one of another kind.");
}

/// A media file whose container kind is below this plays from where its master mob says, without the offset from
/// the physical source.
constexpr std::uint32_t firstKindWithStartOfMedia = 3;

/// The growth state that the AAF layer keeps for a file seen complete while its grace period runs.
constexpr std::uint32_t growthStateCompletePending = 2;

/// Of the random-access point from which a long-GOP frame can be decoded, as the index tells it.
struct IndexEntry {
    // Counted in index entries, so it must be a multiple of the entries per frame.
    std::int8_t temporalOffset;
    // Distance to the key frame in index entries, not frames: negative when the key frame lies
    // earlier, 0 for a frame that is its own key frame. It is divided by the entries per frame
    // before it is added to a position.
    std::int8_t keyFrameOffset;
    bool isRandomAccess;
};

/// What a file that goes away answers from then on. A damaged file may fail to answer while it is released, in a
/// destructor; the failure then waits for the question to be asked again.
template <class Question>
auto lastAnswer(Question&& question) -> std::function<decltype(question())()>
{
    // The question is asked here, once, while its object still exists. The returned function holds
    // only the value or the exception, so it can be called after the object is gone, and a stored
    // failure is thrown again at each call.
    try {
        return [answer = question()] { return answer; };
    } catch (...) {
        return [failure = std::current_exception()]() -> decltype(question()) { std::rethrow_exception(failure); };
    }
}

} // namespace

// Seconds from timecode 0 to the start of the source, at the edit rate of its physical timecode
// track. For example, a start timecode of 90000 frames at 25 frames per second gives 3600 seconds.
Seconds startOffsetOf(const AssetInfo& asset)
{
    // A source whose timecode starts at 0 needs no timecode track to know its offset.
    const std::int64_t frames = asset.m_startTimecode.toFrameCounter();
    if (frames == 0)
        return 0;
    const auto& timecodeTrack = asset.m_sourceInfo.m_physicalSourceTimecodeTrack;
    KIV_ENFORCE(timecodeTrack != nullptr, InvalidFormat,
                L"Zuvo OpAtom source asset doesn't have Physical Source Timecode.");
    return Core::convertUnitsToSeconds(frames, timecodeTrack->m_editRate);
}

// Stays at one heap address for its whole life, which the back reference in `PartTime` relies on.
class MoravelOpAtomEssenceReader::Impl {
public:
    /// The opened file. It is replaced as a whole when the file is looked at again; when it goes, the size questions
    /// keep answering with what it knew last.
    struct PartTime {
        explicit PartTime(Impl& owner) : m_owner(owner) {}
        PartTime(const PartTime&) = delete;
        PartTime& operator=(const PartTime&) = delete;
        // Both releases run first, so that no size function points into the container or the media
        // any more. Only then are the objects handed on or, if they are not keepable, destroyed
        // with the local `atom`.
        ~PartTime()
        {
            MoravelReadingObjectsContainer::OpenedAtom atom;
            atom.m_media = m_owner.releaseMedia(std::move(m_media));
            atom.m_container = m_owner.releaseContainer(std::move(m_container));
            if (m_keepable)
                m_owner.keepForNextReader(std::move(atom));
        }

        Impl& m_owner;
        std::unique_ptr<ContainerIF> m_container;
        std::unique_ptr<MediaIF> m_media;
        /// Complete since it was opened, so that the next reader of the file may read it through the same objects.
        bool m_keepable = false;
        // Negative means unknown, and `nextFrame` then sets no limit by it. The same holds for
        // `m_masterLength`.
        std::int64_t m_frameCount = -1;
        std::uint32_t m_masterTrackID = 0;
        // Looked up in `m_container` and not owned here, so it must not be used once this opening
        // has given its container away.
        const MasterMobIF* m_masterMob = nullptr;
        std::int64_t m_masterLength = -1;
    };

    // The container of reading objects and the deadline are kept by reference and must outlive the
    // reader. The deadline is both read and written here, so whoever else holds it sees the grace
    // period start or be cancelled.
    Impl(MoravelReadingObjectsContainer& container, std::optional<TimePoint>& completionDeadline,
         EssenceTrackInfo_const_ptr trackInfo, const Seconds& startOffset, const Seconds& assetDuration, bool scrubbing)
        : m_container(container), m_completionDeadline(completionDeadline), m_trackInfo(std::move(trackInfo)),
          m_startOffset(startOffset), m_assetDuration(assetDuration), m_scrubbing(scrubbing)
    {
        m_partTime = open();
    }

    // The destructor of `PartTime` locks the mutex, replaces the size functions and may hand the
    // atom to `m_container`, so it has to run while all other members still exist.
    ~Impl() { m_partTime.reset(); }

    // Opening and growth

    std::unique_ptr<PartTime> open();
    std::unique_ptr<PartTime> tryOpen(int tries);
    void updateCompletionState(ContainerIF& container);
    std::unique_ptr<ContainerIF> releaseContainer(std::unique_ptr<ContainerIF> container);
    std::unique_ptr<MediaIF> releaseMedia(std::unique_ptr<MediaIF> media);
    void keepForNextReader(MoravelReadingObjectsContainer::OpenedAtom atom) noexcept;

    // Positions are left alone, so reading goes on at the same frame index in the new opening.
    void recreateContainer()
    {
        // The state must be taken before the media goes; `tryOpen` puts it into the media that it
        // creates next.
        if (m_partTime && m_partTime->m_media)
            m_savedMediaState = m_partTime->m_media->SaveState();
        // What is looked at again comes from the file, not from what this reader kept of it.
        if (m_partTime)
            m_partTime->m_keepable = false;
        // The old opening has to go before the new one is made. Its destructor freezes the size
        // functions to their last answers; if it ran after `open`, it would overwrite the
        // functions that had just been tied to the new file.
        m_partTime.reset();
        // If this throws, `m_partTime` stays null. Size questions then keep giving the last known
        // answers, while reading and seeking fail in `part()` until a later call succeeds.
        m_partTime = open();
    }

    PartTime& part() const
    {
        KIV_ENFORCE(m_partTime != nullptr, InvalidState,
                    L"The atom file '" << m_trackInfo->m_mediaFile << L"' could not be opened again.");
        return *m_partTime;
    }

    // Never null: `tryOpen` returns an opening only after its media has been set.
    MediaIF& media() const { return *part().m_media; }

    // Positions

    void seek(const Seconds& position, Seconds& preCharge);
    Seconds mxfMasterTrackPosition(const Seconds& position) const;
    bool skipOffsetBetweenMasterAndSourceCheck() const;
    std::int64_t computeFramePreCharge(std::int64_t masterPosition);
    std::int64_t computePrechargeForContainerPosition(std::int64_t containerPosition, bool search) const;
    IndexEntry indexEntry(std::int64_t containerPosition) const;
    Seconds rollout(const Seconds& endPosition) const;
    Slice nextFrame();
    Slice sequenceHeaderInForce(std::int64_t frameIndex) const;

    const Rational32& editRate() const { return m_trackInfo->m_editRate; }

    MoravelReadingObjectsContainer& m_container;
    std::optional<TimePoint>& m_completionDeadline;
    const EssenceTrackInfo_const_ptr m_trackInfo;
    const Seconds m_startOffset;
    const Seconds m_assetDuration;
    // In edit units of the master mob track, as set by the last seek.
    std::int64_t m_masterPosition = 0;
    // Container index of the next frame to read. After a seek it starts below
    // `m_containerPosition` by the frames of pre-charge.
    std::int64_t m_frameIndex = 0;
    // Container index of the frame that was sought, where pre-charge ends and playing begins.
    std::int64_t m_containerPosition = 0;
    const bool m_scrubbing;
    // The next read delivers frame 0 of the file instead of the frame at `m_frameIndex`, which
    // then does not advance.
    bool m_extraLeadingFrame = false;
    /// Of MPEG-2 pictures: the next frame is the first after a seek, which may need a sequence header from before it.
    bool m_startsAfterSeek = false;

    /// Guards the three functions, which answer the size questions of other threads, and their replacement.
    mutable std::mutex m_mutex;
    // The kind is taken from the first container opened and is not asked again on later openings.
    bool m_containerKindKnown = false;
    bool m_skipOffsetByContainerKind = false;
    // Until the first opening ties them to a file, the three functions answer with no change, an
    // empty size and a length of 0.
    std::function<bool()> m_refreshSizeInfo = [] { return false; };
    std::function<SizeInfo()> m_sizeInfo = [] { return SizeInfo(); };
    std::function<std::int64_t()> m_mediaLength = [] { return std::int64_t(0); };
    std::atomic<State> m_completionState = State::UNKNOWN;
    // Tests false until `recreateContainer` has saved a state, so the first opening restores
    // nothing.
    MediaIF::State m_savedMediaState;
    std::unique_ptr<PartTime> m_partTime;
};

// Opening and growth

std::unique_ptr<MoravelOpAtomEssenceReader::Impl::PartTime> MoravelOpAtomEssenceReader::Impl::open()
{
    // Only a null result leads to another try. An exception from `tryOpen`, such as that for a
    // master mob that is not found, ends the opening at once.
    const TimePoint start = Clock::now();
    for (int tries = 1;; ++tries) {
        if (std::unique_ptr<PartTime> opened = tryOpen(tries))
            return opened;
        if (Clock::now() >= start + openingTimeLimit)
            refuseUnopenedAtom(m_trackInfo->m_mediaFile, tries);
        std::this_thread::sleep_for(openingRetryPause);
    }
}

/// Null for a file that cannot be opened yet. A complete file that an earlier reader of the session opened is read
/// through what that reader left.
std::unique_ptr<MoravelOpAtomEssenceReader::Impl::PartTime> MoravelOpAtomEssenceReader::Impl::tryOpen(int tries)
{
    // Created before anything is opened, so that every early return or exception below runs its
    // destructor, which detaches the size functions from a container that is about to go.
    auto part = std::make_unique<PartTime>(*this);
    if (std::optional<MoravelReadingObjectsContainer::OpenedAtom> kept =
            m_container.takeOpenedAtom(m_trackInfo->m_mediaFile)) {
        part->m_container = std::move(kept->m_container);
        part->m_media = std::move(kept->m_media);
    } else {
        part->m_container = MoravelReadingObjectsContainer::rawCreateMediaContainer(m_trackInfo->m_mediaFile);
        if (!part->m_container)
            return nullptr;
    }
    ContainerIF& opened = *part->m_container;

    {
        const std::lock_guard lock(m_mutex);
        if (!m_containerKindKnown) {
            // A container of kind 2 is below the limit of 3 and plays without the offset, while
            // one of kind 3 gets it.
            m_skipOffsetByContainerKind = opened.GetKindCode() < firstKindWithStartOfMedia;
            m_containerKindKnown = true;
        }
        // Carries the size known from the previous opening into the new container. On the first
        // opening the answer equals an empty `SizeInfo` and nothing is passed on.
        if (const SizeInfo known = m_sizeInfo(); known != SizeInfo())
            opened.SetSizeInfo(known);
        // A plain pointer is enough, because `releaseContainer` replaces both functions under the
        // same mutex before the container leaves this opening.
        ContainerIF* const asked = &opened;
        m_refreshSizeInfo = [asked] { return asked->RefreshSizeInfo(); };
        m_sizeInfo = [asked] { return asked->GetSizeInfo(); };
    }

    if (tries != 1 && !opened.IsComplete())
        VANTREL_LOG_WARN(L"When opening an incomplete container, we shouldn't have failures, "
                         L"but it's possible, for example, if opening it too early "
                         L"(i.e. AAFRESULT_FILE_BEING_MODIFIED)");
    // A file seen growing keeps the growth state that its grace period gave it; only one never seen so is kept.
    const State before = m_completionState.load();
    // Decided from the state before the update below. Otherwise a file whose grace period ends
    // with this very opening would already count as `COMPLETE` here and be kept.
    part->m_keepable = opened.IsComplete() && (before == State::UNKNOWN || before == State::COMPLETE);
    updateCompletionState(opened);

    // A kept atom brings its media along; only a newly opened container has to create one.
    if (!part->m_media) {
        std::unique_ptr<MediaIF> media = opened.CreateMedia();
        if (!media)
            return nullptr;
        // The state goes in before other threads may ask the media anything.
        if (m_savedMediaState)
            media->RestoreState(m_savedMediaState);
        part->m_media = std::move(media);
    }
    MediaIF& readMedia = *part->m_media;
    if (const auto* sound = dynamic_cast<const SoundTrackInfo*>(m_trackInfo.get()))
        AAF::settleSampleSize(*sound, readMedia);
    {
        const std::lock_guard lock(m_mutex);
        const MediaIF* const asked = &readMedia;
        m_mediaLength = [asked] { return asked->GetAvailableLength(); };
    }
    part->m_frameCount = readMedia.GetSampleCount();

    const std::optional<MediaIF::MasterSlot> master = readMedia.GetMasterMobID();
    // An atom whose header metadata was damaged may no longer say which master clip it belongs to.
    KIV_REQUIRE(master.has_value(), NotFound,
                L"'" << m_trackInfo->m_mediaFile
                     << L"': Unable to find the MasterMob associated to the MediaIF object: the atom names no master "
                        L"clip that it belongs to.");
    KIV_REQUIRE(opened.MobExists(master->mobID), NotFound,
                L"'" << m_trackInfo->m_mediaFile << L"': Unable to instantiate the master mob with the given MobID");
    // The cast gives null for a mob of another type, which is why existing under this ID is not
    // enough and a second check follows.
    part->m_masterMob = dynamic_cast<const MasterMobIF*>(opened.GetMob(master->mobID));
    KIV_REQUIRE(part->m_masterMob != nullptr, NotFound,
                L"'" << m_trackInfo->m_mediaFile << L"': Unable to instantiate the master mob with the given MobID");
    part->m_masterTrackID = master->slotID;
    part->m_masterLength = part->m_masterMob->GetLength();
    return part;
}

// Moves the state on after each opening. A file that is complete when first seen becomes
// `COMPLETE` at once; one that was seen growing must first pass a grace period, during which it is
// `COMPLETE_PENDING`. `COMPLETION_SIGNALLED` is not changed by either branch.
void MoravelOpAtomEssenceReader::Impl::updateCompletionState(ContainerIF& container)
{
    State previous = m_completionState.load();
    State next = previous;
    if (container.IsComplete()) {
        if (previous == State::UNKNOWN) {
            next = State::COMPLETE;
        } else if (previous == State::INCOMPLETE || previous == State::COMPLETE_PENDING) {
            const TimePoint now = Clock::now();
            // The first complete sighting starts the period. If it starts at time t with a length
            // of g, an opening before t + g leaves the state as it was, and one at t + g or later
            // makes it `COMPLETE`.
            if (!m_completionDeadline) {
                next = State::COMPLETE_PENDING;
                m_completionDeadline = now + completionGracePeriod;
                container.SetGrowthState(growthStateCompletePending);
            } else if (now < *m_completionDeadline) {
                container.SetGrowthState(growthStateCompletePending);
            } else {
                next = State::COMPLETE;
            }
        }
    } else if (previous != State::COMPLETION_SIGNALLED) {
        if (previous == State::COMPLETE_PENDING || previous == State::COMPLETE)
            VANTREL_LOG_WARN(L"Container became incomplete after it was complete.");
        next = State::INCOMPLETE;
        if (m_completionDeadline) {
            VANTREL_LOG_WARN(L"Observing an incomplete track "
                             L"after a complete track was observed in the same media.");
            // The file has turned out to be growing still, so the next complete sighting has to
            // start a new period rather than finish the old one.
            m_completionDeadline.reset();
        }
    }
    // A completion that another thread signals meanwhile stays.
    m_completionState.compare_exchange_strong(previous, next);
}

std::unique_ptr<ContainerIF> MoravelOpAtomEssenceReader::Impl::releaseContainer(std::unique_ptr<ContainerIF> container)
{
    if (!container)
        return container;
    // Waits for a question that another thread is asking right now. Once the lock is given back,
    // nobody can reach the container through the functions.
    const std::lock_guard lock(m_mutex);
    m_refreshSizeInfo = [] { return false; };
    m_sizeInfo = lastAnswer([&] { return container->GetSizeInfo(); });
    return container;
}

std::unique_ptr<MediaIF> MoravelOpAtomEssenceReader::Impl::releaseMedia(std::unique_ptr<MediaIF> media)
{
    // Null when the opening failed before there was a media; the length function then keeps the
    // answer it had.
    if (!media)
        return media;
    const std::lock_guard lock(m_mutex);
    m_mediaLength = lastAnswer([&] { return media->GetAvailableLength(); });
    return media;
}

/// What is not kept goes here, the media before its container.
void MoravelOpAtomEssenceReader::Impl::keepForNextReader(MoravelReadingObjectsContainer::OpenedAtom atom) noexcept
{
    // Without both parts there is nothing that the next reader could use, as after a try that got
    // a container but no media.
    if (!atom.m_container || !atom.m_media)
        return;
    try {
        m_container.keepOpenedAtom(m_trackInfo->m_mediaFile, std::move(atom));
    } catch (...) {
        // Only the next reader's time is lost: it opens the file again.
    }
}

// Positions

void MoravelOpAtomEssenceReader::Impl::seek(const Seconds& position, Seconds& preCharge)
{
    // Keeps the position between the two fillers. With a pre-filler of 2 s, a duration of 10 s and
    // a post-filler of 1 s, position 1 becomes 2 and 9.5 becomes 9. A negative duration sets no
    // upper limit.
    Seconds clamped = position;
    if (clamped < m_trackInfo->m_preFillerLength)
        clamped = m_trackInfo->m_preFillerLength;
    else if (m_assetDuration.numerator() >= 0)
        clamped = std::min(clamped, m_assetDuration - m_trackInfo->m_postFillerLength);

    const std::int64_t masterPosition = Core::convertSecondsToUnits(mxfMasterTrackPosition(clamped), editRate());
    m_containerPosition = media().essenceContainerPositionForMasterMobPosition(masterPosition);
    // Cleared first, because `computeFramePreCharge` sets it on only one of its paths and a value
    // from an earlier seek would otherwise survive.
    m_extraLeadingFrame = false;
    const std::int64_t frames = computeFramePreCharge(masterPosition);
    m_masterPosition = masterPosition;
    // The extra leading frame counts as pre-charge but is not read from this index. For position
    // 100 with its key frame at 88, the pre-charge is 12 + 1 = 13 and the index is 100 - 13 + 1 =
    // 88: frame 0 is delivered first, then 88 onwards.
    m_frameIndex = m_containerPosition - frames + (m_extraLeadingFrame ? 1 : 0);
    preCharge = Core::convertUnitsToSeconds(frames, editRate());
    const auto* picture = dynamic_cast<const PictureTrackInfo*>(m_trackInfo.get());
    // At index 0 there is no earlier frame from which a header could come.
    m_startsAfterSeek = picture && PictureTrackInfoHandler::isMPEG2(*picture) && m_frameIndex > 0;
}

// Turns a position in the clip into one in the master mob's track. Position 5 s with a source
// offset of 3600 s and media that starts at 3598 s gives 7 s. When the offset is skipped, the
// position comes back unchanged and unchecked.
Seconds MoravelOpAtomEssenceReader::Impl::mxfMasterTrackPosition(const Seconds& position) const
{
    if (m_skipOffsetByContainerKind || m_trackInfo->m_physicalSourceTrackIDs.empty() ||
        skipOffsetBetweenMasterAndSourceCheck())
        return position;

    const PartTime& opened = part();
    const Seconds startOfMedia = Core::convertUnitsToSeconds(
        opened.m_masterMob->computeStartOfMedia(opened.m_masterTrackID), opened.m_masterMob->GetEditRate());
    const Seconds result = position + m_startOffset - startOfMedia;
    if (result.numerator() < 0)
        KIV_THROW(IndexOutOfBounds, L"Invalid negative MasterMob position '"
                                        << result << L"' to play in the MXF MasterMob for track with ID = '"
                                        << m_trackInfo->m_trackID << L"'.");
    return result;
}

/// Rendered effects may come without any timecode, in which case the master mob's positions are the file's.
bool MoravelOpAtomEssenceReader::Impl::skipOffsetBetweenMasterAndSourceCheck() const
{
    if (!Utilities::isFeatureActive(Utilities::Features::ALLOW_TIMECODELESS_PRECOMPUTES))
        return false;
    const PartTime& opened = part();
    const MasterMobIF& master = *opened.m_masterMob;
    // One valid timecode, in the master mob or in its physical source, is enough for the offset to
    // apply.
    if (master.HasTimeCode() && master.GetTimeCode().isValid())
        return false;
    const MobIF* physical = opened.m_container->GetMob(master.GetPhysicalSourceMobID());
    KIV_ENFORCE(physical != nullptr, InvalidValue,
                L"Retrieved physical source mob doesn't support PhysicalMobIF interface.");
    return !physical->HasTimeCode() || !physical->GetTimeCode().isValid();
}

// Counts the frames to be read before the wanted one. For long-GOP AVC away from position 0, when
// scrubbing or with the feature active, the count comes from the index; in all other cases the
// media layer computes it.
std::int64_t MoravelOpAtomEssenceReader::Impl::computeFramePreCharge(std::int64_t masterPosition)
{
    const auto* picture = dynamic_cast<const PictureTrackInfo*>(m_trackInfo.get());
    if (picture && masterPosition != 0 && PictureTrackInfoHandler::isAVCLongGOP(*picture)) {
        const bool cutter = Utilities::isFeatureActive(Utilities::Features::KX_CUTTER);
        if (m_scrubbing || cutter) {
            KIV_ENFORCE(
                media().canSeekInContainer(), OperationNotAllowed,
                L"Cannot calculate precharge for this media container, as we cannot seek into the container. Check log file for details.");
            const std::int64_t containerPosition = media().essenceContainerPositionForMasterMobPosition(masterPosition);
            if (!m_scrubbing)
                return computePrechargeForContainerPosition(containerPosition, true);

            // A key frame that is no random-access point needs the file's first frame, which carries the headers.
            const std::int64_t frames = computePrechargeForContainerPosition(containerPosition, false);
            // The key frame lies at `containerPosition - frames`. When both are equal it is frame
            // 0 itself, which must not be delivered twice.
            m_extraLeadingFrame = containerPosition != frames && !indexEntry(containerPosition - frames).isRandomAccess;
            return frames + (m_extraLeadingFrame ? 1 : 0);
        }
    }
    return media().computeEssenceContainerPreChargeForMasterMobPosition(masterPosition);
}

IndexEntry MoravelOpAtomEssenceReader::Impl::indexEntry(std::int64_t containerPosition) const
{
    const MediaIF::IndexEntry entry = media().GetIndexEntry(containerPosition);
    return {entry.temporalOffset, entry.keyFrameOffset, entry.isRandomAccess};
}

/// Without `search`, the distance back to the key frame of the frame at the position; with it, to the key frame of
/// the nearest self-contained frame at or before it.
std::int64_t MoravelOpAtomEssenceReader::Impl::computePrechargeForContainerPosition(std::int64_t containerPosition,
                                                                                    bool search) const
{
    std::int64_t position = containerPosition;
    if (search && containerPosition >= 0) {
        for (std::int64_t candidate = containerPosition; candidate >= 0; --candidate) {
            const IndexEntry entry = indexEntry(candidate);
            if (entry.keyFrameOffset == 0) {
                // A key frame without random access is passed over by stepping to the frame before
                // it, whose own key frame is then looked up below.
                position = entry.isRandomAccess ? candidate : candidate - 1;
                break;
            }
        }
        // When that step leads from frame 0 to -1, the search ends at frame 0.
        position = std::max<std::int64_t>(position, 0);
    }

    const IndexEntry entry = indexEntry(position);
    const int entriesPerFrame = media().GetIndexEntriesPerFrame();
    KIV_ENFORCE(entry.temporalOffset % entriesPerFrame == 0, InvalidValue,
                L"IndexTable entry's cDelta = " << int(entry.temporalOffset)
                                                << L" is not even which is not expected for field-based index table.");
    // With two entries per frame, an offset of -24 at position 100 means 12 frames back, so the
    // key frame is 88 and the result is 12.
    const std::int64_t keyFrame = position + entry.keyFrameOffset / entriesPerFrame;
    // The unsigned comparison covers two cases at once: a key frame after the position, and a
    // negative one, which wraps to a huge number. An entry at position 3 that leads to key frame
    // -2 thus gives 0 and not 5.
    return static_cast<std::uint64_t>(containerPosition) >= static_cast<std::uint64_t>(keyFrame)
               ? containerPosition - keyFrame
               : 0;
}

Seconds MoravelOpAtomEssenceReader::Impl::rollout(const Seconds& endPosition) const
{
    const Seconds masterEnd = mxfMasterTrackPosition(endPosition);
    // Also covers the case in which the offset is skipped, where `mxfMasterTrackPosition` returns
    // its argument without looking at the sign.
    KIV_ENFORCE(masterEnd.numerator() >= 0, IndexOutOfBounds,
                L"Invalid negative end position to play in the essence container.");
    // The end is exclusive: 10 s at 25 frames per second is unit 250, so the last frame played is
    // 249.
    const std::int64_t lastMasterPosition = Core::convertSecondsToUnits(masterEnd, editRate()) - 1;
    return Core::convertUnitsToSeconds(media().computeEssenceContainerRollOutForMasterMobPosition(lastMasterPosition),
                                       editRate());
}

// An empty slice means either that the known end is reached or that the sample could not be had.
// Neither moves the index nor clears a flag, so a later call asks for the same frame again.
Slice MoravelOpAtomEssenceReader::Impl::nextFrame()
{
    const PartTime& opened = part();
    if ((opened.m_masterLength >= 0 && m_masterPosition >= opened.m_masterLength) ||
        (opened.m_frameCount >= 0 && m_frameIndex >= opened.m_frameCount))
        return {};

    Slice frame = opened.m_media->ReadSample(m_extraLeadingFrame ? 0 : m_frameIndex);
    if (!frame)
        return {};
    // The flag is cleared by the first frame delivered after a seek, whether or not that frame
    // carries its own sequence header. If no earlier header is found, the frame goes out as it was
    // read.
    if (std::exchange(m_startsAfterSeek, false) &&
        Utilities::EssenceUtilities::MPEG2::leadingSequenceHeader(frame.bytes()).empty()) {
        if (const Slice header = sequenceHeaderInForce(m_frameIndex))
            frame = Utilities::EssenceUtilities::MPEG2::prepended(header.bytes(), frame);
    }
    if (m_extraLeadingFrame)
        m_extraLeadingFrame = false;
    else
        ++m_frameIndex;
    return frame;
}

/// Back from GOP to GOP by the index: the key frame of each frame before the last one found.
Slice MoravelOpAtomEssenceReader::Impl::sequenceHeaderInForce(std::int64_t frameIndex) const
{
    const int entriesPerFrame = media().GetIndexEntriesPerFrame();
    // If frame 99 leads to key frame 88 and that one has no header, the search goes on from frame
    // 87. Each key frame read lies before the previous one, so the loop comes to an end.
    for (std::int64_t before = frameIndex - 1; before >= 0; --before) {
        const std::int64_t keyFrame = before + indexEntry(before).keyFrameOffset / entriesPerFrame;
        // Skips an entry that points before the start of the file or to a key frame that has
        // already been looked at.
        if (keyFrame < 0 || keyFrame >= frameIndex)
            continue;
        const Slice earlier = media().ReadSample(keyFrame);
        if (!earlier)
            return {};
        const std::span<const std::uint8_t> header =
            Utilities::EssenceUtilities::MPEG2::leadingSequenceHeader(earlier.bytes());
        // The header is a view into the bytes of `earlier`, which goes out of scope here, so it
        // has to be copied.
        if (!header.empty())
            return Slice::copyOf(header);
        frameIndex = keyFrame;
        before = keyFrame;
    }
    return {};
}

// The handle

MoravelOpAtomEssenceReader::MoravelOpAtomEssenceReader(MoravelReadingObjectsContainer& container,
                                                       std::optional<TimePoint>& completionDeadline,
                                                       EssenceTrackInfo_const_ptr trackInfo, const Seconds& startOffset,
                                                       const Seconds& assetDuration, bool scrubbing)
    : m_impl(std::make_unique<Impl>(container, completionDeadline, std::move(trackInfo), startOffset, assetDuration,
                                    scrubbing))
{
}

// Moving hands over only the pointer, so the opened file and the functions tied to it stay valid.
// A reader that was moved from has no `Impl` and may only be assigned to or destroyed.
MoravelOpAtomEssenceReader::MoravelOpAtomEssenceReader(MoravelOpAtomEssenceReader&&) noexcept = default;
MoravelOpAtomEssenceReader& MoravelOpAtomEssenceReader::operator=(MoravelOpAtomEssenceReader&&) noexcept = default;
MoravelOpAtomEssenceReader::~MoravelOpAtomEssenceReader() = default;

const EssenceTrackInfo_const_ptr& MoravelOpAtomEssenceReader::trackInfo() const
{
    return m_impl->m_trackInfo;
}

const Rational32& MoravelOpAtomEssenceReader::editRate() const
{
    return m_impl->editRate();
}

void MoravelOpAtomEssenceReader::seek(const Seconds& position, Seconds& preCharge)
{
    m_impl->seek(position, preCharge);
}

MoravelOpAtomEssenceReader::PositionToken MoravelOpAtomEssenceReader::savePosition() const
{
    return {m_impl->m_masterPosition, m_impl->m_frameIndex, m_impl->m_startsAfterSeek};
}

void MoravelOpAtomEssenceReader::restorePosition(const PositionToken& token)
{
    m_impl->m_masterPosition = token.m_masterPosition;
    m_impl->m_frameIndex = token.m_frameIndex;
    // Restored with the index, so that the first frame after a seek gets its sequence header again
    // when it is read a second time.
    m_impl->m_startsAfterSeek = token.m_startsAfterSeek;
}

std::int64_t MoravelOpAtomEssenceReader::currentFrameIndex() const
{
    return m_impl->m_frameIndex;
}

// With the sought frame at 100, this holds from index 100 on, when frame 99 has been delivered;
// `hasReadAUnitToPlay` holds from 101 on, when frame 100 itself has been.
bool MoravelOpAtomEssenceReader::allPrechargeIsRead() const
{
    return m_impl->m_frameIndex >= m_impl->m_containerPosition;
}

bool MoravelOpAtomEssenceReader::hasReadAUnitToPlay() const
{
    return m_impl->m_frameIndex > m_impl->m_containerPosition;
}

Seconds MoravelOpAtomEssenceReader::rollout(const Seconds& endPosition) const
{
    return m_impl->rollout(endPosition);
}

Slice MoravelOpAtomEssenceReader::nextFrame()
{
    return m_impl->nextFrame();
}

void MoravelOpAtomEssenceReader::recreateContainer()
{
    m_impl->recreateContainer();
}

bool MoravelOpAtomEssenceReader::isComplete() const
{
    // Loaded once, so that both comparisons see the same value even if completion is signalled in
    // between. A file in its grace period does not count as complete.
    const State state = m_impl->m_completionState;
    return state == State::COMPLETE || state == State::COMPLETION_SIGNALLED;
}

std::uint64_t MoravelOpAtomEssenceReader::lastResizeTime() const
{
    const std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_sizeInfo().lastResizeTime;
}

std::uint64_t MoravelOpAtomEssenceReader::availableFileSize() const
{
    const std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_sizeInfo().availableSize;
}

Seconds MoravelOpAtomEssenceReader::availableDuration() const
{
    const std::lock_guard lock(m_impl->m_mutex);
    // Refreshed under the same lock and before the length is asked, so that the length can take in
    // what a growing file has gained.
    m_impl->m_refreshSizeInfo();
    return Core::convertUnitsToSeconds(m_impl->m_mediaLength(), m_impl->editRate());
}

std::optional<std::int64_t> MoravelOpAtomEssenceReader::promisedLength() const
{
    // A negative length means that the master mob does not state one, and is reported in the same
    // way as a file that is not open.
    if (!m_impl->m_partTime || m_impl->m_partTime->m_masterLength < 0)
        return std::nullopt;
    return m_impl->m_partTime->m_masterLength;
}

bool MoravelOpAtomEssenceReader::refreshContainerSizeInfoIfIncomplete()
{
    // A complete file is not asked again, and the lock is not taken for it.
    if (isComplete())
        return false;
    const std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_refreshSizeInfo();
}

void MoravelOpAtomEssenceReader::signalCompletion()
{
    // Stored whatever the state was, so it also cuts a running grace period short. Later openings
    // leave it in place, even when the container still reports itself incomplete.
    m_impl->m_completionState = State::COMPLETION_SIGNALLED;
}

} // namespace Vantrel::OpAtom
