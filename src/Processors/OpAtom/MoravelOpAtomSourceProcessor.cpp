/*
 * Reads the media files of an asset, one reader per track, and pushes their edit units to the
 * sinks registered for the tracks. The first `nextIteration` only preloads: it opens and seeks the
 * readers and builds the output asset. Sinks are registered after that, and later calls read one
 * unit per track under the mutex and write the units outside it. A file that still grows is tried
 * again until it is complete or the job aborts. A seek suspends the pushing until
 * `unsuppressIterating`, while aborts and stops arrive through atomic flags.
 */
#include "Processors/OpAtom/MoravelOpAtomSourceProcessor.h"

#include "Core/TimeUtils.h"
#include "DataIO/ElementUnitSink.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/EssenceTrackInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "Model/PictureTrackInfo.h"
#include "OpAtom/MoravelOpAtomEssenceReader.h"
#include "OpAtom/MoravelReadingObjectsContainer.h"
#include "PresetsAndOverrides/Parameters.h"
#include "Utilities/Config.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/WarningQueue.h"
#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Media/MediaIF.h"
#include "platform/AAF/Types/Exceptions.h"

#include <Vantrel/Features.h>
#include <Vantrel/InputMediaCut.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Vantrel::Processors::OpAtom {

using Moravel14::Zuvo::Generic::ContainerIF;
using Vantrel::OpAtom::MoravelOpAtomEssenceReader;
using Vantrel::OpAtom::MoravelReadingObjectsContainer;
using Slice = MXF::SDK::DataIO::Slice;
namespace MoravelExceptions = Moravel14::Zuvo::Generic::Exceptions;

namespace {

// The wait between two attempts at a file that still grows. An abort during the pause is noticed
// when the pause ends.
constexpr std::chrono::milliseconds retryPause{100};

/// The end frame of a track whose range has no end.
constexpr std::uint64_t noEnd = std::numeric_limits<std::uint64_t>::max();

// Frame indexes are signed in the reader, end frames unsigned here so that `noEnd` can be the
// largest value. A -1 would turn into `noEnd`, which is why a length of -1 is tested for before it
// is added to anything.
std::uint64_t asFrame(std::int64_t frameIndex)
{
    return static_cast<std::uint64_t>(frameIndex);
}

/// A track that never ends keeps no end, whatever the roll-out.
std::uint64_t withRollout(std::uint64_t endFrameWithoutRollout, std::int64_t rolloutFrames)
{
    // Adding to the largest value would wrap round: with a roll-out of 2 frames the end would
    // become 1, and the track would stop almost at once.
    return endFrameWithoutRollout == noEnd ? noEnd : endFrameWithoutRollout + asFrame(rolloutFrames);
}

/// What is known of a track whose file ended early, for the host. Without a length, the file had none to give.
std::wstring endsEarly(const EssenceTrackInfo& track, std::int64_t read, std::optional<std::int64_t> promised,
                       const Rational64& promisedLength)
{
    // With 90 units read of 100 at 25 per second, the text says that the track has 90 of the 100
    // edit units (4 s).
    std::wstring text = KIV_TEXT(L"The essence of '" << track.m_mediaFile << L"' ends early: track " << track.m_trackID
                                                     << L" has " << read);
    if (promised)
        return text + KIV_TEXT(L" of the " << *promised << L" edit units (" << promisedLength.toDouble()
                                           << L" s) that the metadata promises.");
    return text + L" edit units, and the file gives no length of its own.";
}

/// A file that will not grow any more and cannot be read further fails the job, saying how far it could be read.
[[noreturn]] void failAtEnd(const EssenceTrackInfo& track, std::int64_t read, std::optional<std::int64_t> promised,
                            const Rational64& promisedLength, const MXF::SDK::Templates::WideTextException& reason)
{
    KIV_THROW(NotEnoughData, endsEarly(track, read, promised, promisedLength) << L" " << reason.what());
}

} // namespace

// One thread drives `nextIteration`, while others may seek, query or abort. `m_mutex` covers
// reading, seeking and the roll-out; `m_lossMutex` covers only the loss texts, so that these can
// be asked for during a long read. The abort flag needs no lock, and so can end a read that waits
// for growth with `m_mutex` held.
class MoravelOpAtomSourceProcessor::Impl {
public:
    // The order matters, as the states are compared with `<` and `>=`. `ITERATION_SUPPRESSED`
    // comes last so that a processor that was sought still counts as initialized and is not taken
    // for one that has yet to start iterating.
    enum class State : std::uint32_t {
        NOT_INITIALIZED,
        INITIALIZED_ONLY_BASE_READERS, ///< The files are open; the ranges are not set yet.
        INITIALIZED,                   ///< Preloaded.
        ITERATING,
        ITERATION_SUPPRESSED, ///< Seeked: nothing is pushed until iterating is allowed again.
    };

    // `reader` points into `m_readers` and owns nothing. `endFrame` is the end without roll-out
    // plus the roll-out adopted so far. Both ends are frame indexes of the reader, and exclusive:
    // the frame with that index is no longer read.
    struct MoravelTrackReader {
        MoravelOpAtomEssenceReader* reader = nullptr;
        std::uint64_t endFrameWithoutRollout = noEnd;
        Rational64 endPosition; ///< The end of the track's range.
        std::uint64_t endFrame = noEnd;
    };

    // `sink` stays null until one is registered, and iterations pass over a track without one. Its
    // `endFrame` is still kept up to date with the others.
    struct ReaderAndSink : MoravelTrackReader {
        DataIO::ElementUnitSink_ptr sink;
        std::int64_t startFrame = 0;   ///< Where the reading of the range starts, its pre-charge included.
        Rational64 promisedLength = 0; ///< Of the range, if it has an end.
    };

    Impl(const MediaSessionInternal& session, AssetInfo_const_ptr sourceAssetInfo)
        : m_session(session), m_container(MoravelReadingObjectsContainer::of(session)),
          m_sourceAssetInfo(std::move(sourceAssetInfo))
    {
        // Checked at construction because the preload dereferences the asset without a test.
        KIV_ENFORCE(m_sourceAssetInfo != nullptr, InvalidValue, L"Null source asset info is not expected.");
    }

    bool initialized() const { return m_state.load() >= State::INITIALIZED; }
    bool partlyInitialized() const { return m_state.load() >= State::INITIALIZED_ONLY_BASE_READERS; }
    void requirePartlyInitialized(const wchar_t* operation) const
    {
        KIV_ENFORCE(partlyInitialized(), InvalidState,
                    L"Calling " << operation << L" for a not even partially initialized MoravelOpAtomSourceProcessor");
    }

    const AssetInfo_ptr& outputAssetInfo() const
    {
        KIV_ENFORCE(initialized(), InvalidState, L"MoravelOpAtomSourceProcessor has not been preloaded yet.");
        return m_targetAssetInfo;
    }

    bool nextIteration();
    void closeOutputSinks();
    std::optional<std::wstring> essenceLoss() const;
    // Set when completion is signalled while a file was still incomplete. It adds the file's size
    // and the vain wait to a loss message, and allows the warning about damage after the essence.
    std::atomic<bool> m_gaveUpOnGrowth = false;
    // Called by whoever signals completion, while the reading thread may be going through the list
    // for its warnings; hence the lock.
    void noteGivenUpOn(const std::wstring& file)
    {
        const std::lock_guard lock(m_lossMutex);
        m_incompleteFiles.push_back(file);
    }
    /// Set by the reading thread as it ends.
    std::atomic<bool> m_deliveredAllPromised = false;
    bool seek(const Rational64& position);
    void unsuppressIterating()
    {
        // After an abort the state stays as it is, so that a late call does not set the processor
        // iterating again.
        if (!m_abortRequested)
            m_state = State::ITERATING;
    }

    /// Calls `work` for each track that has a reader.
    template <class Work>
    void forEachReader(Work work) const
    {
        for (const std::optional<MoravelOpAtomEssenceReader>& reader : m_readers) {
            if (reader)
                work(const_cast<MoravelOpAtomEssenceReader&>(*reader));
        }
    }

    const MediaSessionInternal& m_session;
    MoravelReadingObjectsContainer& m_container;
    const AssetInfo_const_ptr m_sourceAssetInfo;
    // Null until the preload clones the source asset; the accessor refuses to hand it out before
    // then.
    AssetInfo_ptr m_targetAssetInfo;
    PresetsAndOverrides::SourceOverrides_const_ptr m_sourceOverrides;
    // A length of -1 stands for no end. The preload replaces the range with the cut of the
    // session, and a later seek moves only its start.
    Core::TimeRange m_cutRange{Core::s_timelineStart, -1};
    std::optional<MoravelOpAtomEssenceReader::TimePoint> m_completionDeadline;
    // Indexed like the tracks of the asset, with an empty entry where a track has no media file.
    // It is sized before it is filled, because `m_tracks` keeps addresses of its elements.
    std::vector<std::optional<MoravelOpAtomEssenceReader>> m_readers;
    // Has the same indexes as `m_readers`. It must not be resized after the preload:
    // `m_pendingRollout` holds pointers to its entries.
    std::vector<std::optional<ReaderAndSink>> m_tracks;
    // In seconds and shared by the tracks. It is only ever raised, to the largest need found so
    // far.
    Rational64 m_rollout = 0;
    // The tracks whose roll-out has not been settled. An entry leaves once its need is counted in
    // `m_rollout`, or when the search is over.
    std::vector<MoravelTrackReader*> m_pendingRollout;
    // Counts iterations that pushed something, not units: a pass that writes one picture and two
    // sound units adds 1.
    std::atomic<std::uint64_t> m_processedEditUnits = 0;
    bool m_forceDetectBoundedEditUnitSize = false;
    BoundsDetectionRules m_forceDetectTypes;
    std::atomic<bool> m_abortRequested = false;
    /// By a cancel, which leaves each track at least a unit to play.
    std::atomic<bool> m_stopRequested = false;
    /// Set by the reading thread once every track has given a unit after its pre-charge.
    std::atomic<bool> m_deliveredAUnitToPlay = false;
    bool hasDeliveredAUnitToPlay() const;
    std::atomic<State> m_state = State::NOT_INITIALIZED;
    std::mutex m_mutex;

private:
    bool initialize();
    void initializeTargetAssetInfoExceptPrecharge();
    void fillBoundedEditUnitSize();
    void checkCutSupported() const;
    bool attemptUntilSucceededOrAborted(const std::function<bool()>& attempt) const;
    bool seekDuringInitialization(MoravelOpAtomEssenceReader& reader, const Core::TimeRange& range,
                                  Rational64& preCharge) const;
    Rational64 seekTrack(MoravelOpAtomEssenceReader& reader, const Rational64& position) const;
    Slice read(ReaderAndSink& track) const;
    /// `read`, with the checks of the unit, any failure led by the track's atom: each track is one atom's, and the
    /// layers that read it and the fixers behind the source name offsets and units only.
    Slice readNamingTheAtom(ReaderAndSink& track) const;
    [[noreturn]] static void rethrowNamingTheAtom(const ReaderAndSink& track);
    bool noteEndOfTrack(const ReaderAndSink& entry);

    /// What the metadata promises of a track's range from where its reading started, in edit units and seconds.
    struct Promise {
        std::optional<std::int64_t> units;
        Rational64 length = 0;
    };
    static Promise promiseOf(const ReaderAndSink& track);

    mutable std::mutex m_lossMutex;
    std::optional<std::wstring> m_essenceLoss;
    std::vector<std::wstring> m_incompleteFiles; ///< Given up on as they had stopped growing, under the loss mutex.
    bool hasDeliveredAllPromised() const;
    void warnAboutDamageAfterTheEssence() const;
    void tryUpdatingRollout();
    void adoptRollout(const Rational64& rollout);
    Rational64 rolloutOf(const MoravelTrackReader& track) const;
    bool needsRolloutResolution() const;
};

// The preload

bool MoravelOpAtomSourceProcessor::Impl::initialize()
{
    VANTREL_LOG_DEBUG(L"Initializing MoravelOpAtomSourceProcessor...");
    const AssetInfo& source = *m_sourceAssetInfo;

    const Rational64 startOffset = Vantrel::OpAtom::startOffsetOf(source);

    // Emptied in the order of who points to whom: the pending list points into `m_tracks`, whose
    // entries point into `m_readers`.
    m_pendingRollout.clear();
    m_tracks.clear();
    m_readers.clear();
    m_readers.resize(source.m_tracks.size());
    for (std::size_t index = 0; index < source.m_tracks.size(); ++index) {
        const EssenceTrackInfo_ptr& track = source.m_tracks[index];
        if (!track->m_mediaFile.empty())
            m_readers[index].emplace(m_container, m_completionDeadline, track, startOffset, source.m_duration,
                                     m_session.isScrubbing());
    }
    // From here on the queries about growth, size and duration are answered. They are needed
    // already during the seeks below, which may wait a long time for a growing file.
    m_state = State::INITIALIZED_ONLY_BASE_READERS;

    // Must precede the loop, which needs the cut range and the output tracks that this sets up.
    initializeTargetAssetInfoExceptPrecharge();
    m_tracks.assign(m_readers.size(), std::nullopt);
    for (std::size_t index = 0; index < m_readers.size(); ++index) {
        const EssenceTrackInfo_ptr& sourceTrack = source.m_tracks[index];
        const EssenceTrackInfo_ptr& outputTrack = m_targetAssetInfo->m_tracks[index];
        if (!m_readers[index]) {
            outputTrack->m_framePreCharge = Rational64(0);
            continue;
        }

        MoravelOpAtomEssenceReader& reader = *m_readers[index];
        // Fillers at either end are no essence and are taken off. An asset of 10 s with fillers of
        // 1 s and 2 s gives a range from 1 s to 8 s; a cut from 3 s to 7 s then narrows it to the
        // cut. A negative duration gives a range without an end.
        const Rational64 length =
            source.m_duration.numerator() < 0
                ? Rational64(-1)
                : source.m_duration - sourceTrack->m_preFillerLength - sourceTrack->m_postFillerLength;
        Core::TimeRange range(sourceTrack->m_preFillerLength, length);
        range.intersect(m_cutRange);

        Rational64 preCharge;
        // The start may not have been written yet, so the seek is repeated. Only an abort makes
        // this false, and the preload then ends without reaching `INITIALIZED`.
        if (!attemptUntilSucceededOrAborted([&] { return seekDuringInitialization(reader, range, preCharge); }))
            return false;
        outputTrack->m_framePreCharge = preCharge;

        ReaderAndSink& entry = m_tracks[index].emplace();
        entry.reader = &reader;
        // Taken after the seek, when the reader stands on the first frame of the pre-charge.
        entry.startFrame = reader.currentFrameIndex();
        entry.promisedLength = range.isUnbounded() ? Rational64(0) : range.length();
        if (range.isUnbounded()) {
            entry.endPosition = Core::s_timelineEnd;
            entry.endFrameWithoutRollout = noEnd;
        } else {
            // The pre-charge is read in addition to the range. For 4 s of range and 0.4 s of
            // pre-charge at 25 frames per second that is 110 frames; if reading starts at frame
            // 65, the end frame is 175. `endPosition` leaves the pre-charge out, as it is a
            // position and not a count.
            const std::int64_t frames = Core::convertSecondsToUnits(range.length() + preCharge, reader.editRate());
            entry.endPosition = range.start() + range.length();
            entry.endFrameWithoutRollout = frames == -1 ? noEnd : asFrame(reader.currentFrameIndex() + frames);
        }
        entry.endFrame = entry.endFrameWithoutRollout;
        m_pendingRollout.push_back(&entry);
    }

    // Has to wait for the loop, since it looks at the pre-charge that the seek found for the
    // picture track.
    checkCutSupported();
    m_state = State::INITIALIZED;
    VANTREL_LOG_DEBUG(L"MoravelOpAtomSourceProcessor is initialized.");
    return true;
}

// Works on a clone, so the source asset stays as it was given. The pre-charge is left out because
// it is known only once the readers have been sought; `initialize` fills it in track by track.
void MoravelOpAtomSourceProcessor::Impl::initializeTargetAssetInfoExceptPrecharge()
{
    const Rational32 editRate = AssetInfoHandler::computeEditRate(*m_sourceAssetInfo);
    KIV_ENFORCE(editRate > 0, InvalidValue, L"Op1a AssetInfo cannot have zero edit rate.");
    m_targetAssetInfo = m_sourceAssetInfo->clone();
    constexpr bool skipFramePreCharge = true;
    m_cutRange = AssetInfoHandler::adjustTemporalProperties(*m_targetAssetInfo, m_session, skipFramePreCharge);
    if (m_sourceOverrides)
        AssetInfoHandler::applySourceOverrides(*m_targetAssetInfo, *m_sourceOverrides, m_session.inputCut());
    if (m_forceDetectBoundedEditUnitSize)
        fillBoundedEditUnitSize();
}

// Concerns tracks that have a file but no bound yet; an empty set of types admits every type. A
// constant sample size is read from sample 0. Otherwise only a deep search goes through the
// samples and keeps the largest, so that 900, 1200 and 1100 give 1200; without it the bound stays
// 0.
void MoravelOpAtomSourceProcessor::Impl::fillBoundedEditUnitSize()
{
    for (const EssenceTrackInfo_ptr& track : m_targetAssetInfo->m_tracks) {
        if (track->m_boundedEditUnitSize != 0 || track->m_mediaFile.empty())
            continue;
        if (!m_forceDetectTypes.empty() && !m_forceDetectTypes.contains(track->m_trackType))
            continue;
        const bool deep = shallDeepSearch(m_forceDetectTypes, track->m_trackType);
        const Moravel14::Zuvo::Generic::MediaIF& media = *m_container.getMediaIF(track->m_mediaFile, false);
        if (media.HasConstantSampleSize()) {
            track->m_boundedEditUnitSize = media.GetSampleSize(0);
        } else if (deep) {
            const std::int64_t count = media.GetSampleCount();
            for (std::int64_t sample = 0; sample < count; ++sample)
                track->m_boundedEditUnitSize = std::max(track->m_boundedEditUnitSize, media.GetSampleSize(sample));
        }
    }
}

// Applies to AVC Long GOP pictures cut after their start, unless the cutter feature is on; a
// configured maximum below 1 turns the check off. With a maximum of 30, a pre-charge of 1.6 s at
// 25 frames per second is 40 frames and is refused.
void MoravelOpAtomSourceProcessor::Impl::checkCutSupported() const
{
    const PictureTrackInfo_const_ptr picture = AssetInfoHandler::pictureTrack(*m_targetAssetInfo, 0);
    const std::int32_t maxAllowedPrecharge = Utilities::Config::instance().maxAllowedCutPrecharge();
    if (!picture || !PictureTrackInfoHandler::isAVCLongGOP(*picture) || m_cutRange.start() <= 0 ||
        Utilities::isFeatureActive(Utilities::Features::KX_CUTTER) || maxAllowedPrecharge < 1)
        return;
    const PictureTrackInfo_const_ptr& pictureTrack = picture;
    KIV_ENFORCE(pictureTrack->m_framePreCharge.has_value(), InvalidValue,
                L"Frame precharge was not set in picture track");
    KIV_ENFORCE(Core::convertSecondsToUnits(*pictureTrack->m_framePreCharge, pictureTrack->m_editRate) <=
                    maxAllowedPrecharge,
                OperationNotAllowed,
                L"Computed pre-charge required for the cut point exceeds the maximum allowed configured precharge.");
}

/// What has not been written yet to a file that grows reads as missing; such a file is looked at again.
bool MoravelOpAtomSourceProcessor::Impl::seekDuringInitialization(MoravelOpAtomEssenceReader& reader,
                                                                  const Core::TimeRange& range,
                                                                  Rational64& preCharge) const
{
    // Returns if the file may still grow, which leads to another attempt, and throws if it is
    // complete. No unit has been read at this point, so the message reports 0.
    const auto failIfComplete = [&](const MoravelExceptions::BaseException& reason) {
        if (!reader.isComplete())
            return;
        // The range that has no end runs to the end of what the atom's own metadata promises.
        std::optional<std::int64_t> promised = reader.promisedLength();
        // The promise covers the whole atom, so the part before the range is taken off: 100 units
        // and a start at 1 s, at 25 per second, leave 75. A start beyond the end gives 0, not a
        // negative count.
        if (promised)
            promised =
                std::max<std::int64_t>(*promised - Core::convertSecondsToUnits(range.start(), reader.editRate()), 0);
        Rational64 length = promised ? Core::convertUnitsToSeconds(*promised, reader.editRate()) : Rational64(0);
        // A range with an end overrides the atom's promise, as it says how much this job wanted.
        if (!range.isUnbounded()) {
            promised = Core::convertSecondsToUnits(range.length(), reader.editRate());
            length = range.length();
        }
        failAtEnd(*reader.trackInfo(), 0, promised, length, reason);
    };
    try {
        reader.seek(range.start(), preCharge);
        return true;
    } catch (const MoravelExceptions::IndexOutOfBounds& reason) {
        failIfComplete(reason);
    } catch (const MoravelExceptions::InvalidFile& reason) {
        failIfComplete(reason);
    }
    // Reached only while the file is incomplete. The container is recreated so that the next
    // attempt does not work from the one that just failed.
    reader.recreateContainer();
    return false;
}

// Blocks the calling thread with no time limit of its own. An attempt must end the wait itself
// once its file is complete; otherwise only an abort does. The flag is tested before each attempt,
// so after an abort nothing more is tried.
bool MoravelOpAtomSourceProcessor::Impl::attemptUntilSucceededOrAborted(const std::function<bool()>& attempt) const
{
    while (!m_abortRequested) {
        if (attempt())
            return true;
        std::this_thread::sleep_for(retryPause);
    }
    VANTREL_LOG_WARN(L"MoravelOpAtomSourceProcessor is aborting");
    return false;
}

// Reading

/// A range without an end, as that of an atom whose footer never came, still ends where the atom's own metadata says.
MoravelOpAtomSourceProcessor::Impl::Promise MoravelOpAtomSourceProcessor::Impl::promiseOf(const ReaderAndSink& track)
{
    // With an end frame of 175 and a start at 65, 110 units are promised. The pre-charge is
    // counted in, the roll-out is not, so a file that lacks only its roll-out has lost nothing.
    if (track.endFrameWithoutRollout != noEnd)
        return {static_cast<std::int64_t>(track.endFrameWithoutRollout) - track.startFrame, track.promisedLength};
    const std::optional<std::int64_t> length = track.reader->promisedLength();
    // No units at all, as opposed to zero units, means that nothing is known; `noteEndOfTrack`
    // then reports no loss.
    if (!length)
        return {};
    const std::int64_t units = std::max<std::int64_t>(*length - track.startFrame, 0);
    return {units, Core::convertUnitsToSeconds(units, track.reader->editRate())};
}

Slice MoravelOpAtomSourceProcessor::Impl::readNamingTheAtom(ReaderAndSink& track) const
{
    try {
        Slice frame = read(track);
        // An index entry of no bytes: a picture or sound in samples left out would put every later unit of its track a
        // frame early against the others.
        if (frame && frame.empty() && EssenceTrackInfoHandler::hasElementInEveryEditUnit(*track.reader->trackInfo())) {
            // The reader has already moved past the unit, hence the -1. If reading started at
            // frame 65 and the reader now stands at 70, the unit is number 4, counted from 0 and
            // including the pre-charge.
            KIV_THROW(InvalidFormat, L"Edit unit " << track.reader->currentFrameIndex() - 1 - track.startFrame
                                                   << L" of the track with Id = "
                                                   << track.reader->trackInfo()->m_trackID << L" holds no bytes.");
        }
        return frame;
    } catch (...) {
        rethrowNamingTheAtom(track);
    }
}

// May only be called from within a catch handler, since it rethrows the exception in flight.
// Without a file name to add, that exception goes on unchanged.
void MoravelOpAtomSourceProcessor::Impl::rethrowNamingTheAtom(const ReaderAndSink& track)
{
    const std::wstring& atom = track.reader->trackInfo()->m_mediaFile;
    if (atom.empty())
        throw;
    Kiv::Exceptions::rethrowNamingTheFile(atom);
}

/// A null slice when the track has ended, or the waiting for it was aborted.
Slice MoravelOpAtomSourceProcessor::Impl::read(ReaderAndSink& track) const
{
    MoravelOpAtomEssenceReader& reader = *track.reader;
    // An exception from a file that may still grow is swallowed, so that the read is tried again.
    // From a complete file it becomes `NotEnoughData`, with the units read so far.
    const auto failIfComplete = [&](const MoravelExceptions::BaseException& reason) {
        if (!reader.isComplete())
            return;
        const Promise promise = promiseOf(track);
        failAtEnd(*reader.trackInfo(), reader.currentFrameIndex() - track.startFrame, promise.units, promise.length,
                  reason);
    };
    Slice frame;
    attemptUntilSucceededOrAborted([&] {
        // The end is tested inside the attempt, before the reader is touched. `frame` stays null
        // then, which tells the caller that the track is over.
        if (asFrame(reader.currentFrameIndex()) >= track.endFrame)
            return true;
        try {
            frame = reader.nextFrame();
        } catch (const MoravelExceptions::IndexOutOfBounds& reason) {
            failIfComplete(reason);
        } catch (const MoravelExceptions::InvalidFile& reason) {
            failIfComplete(reason);
        }
        // A complete file that gives no frame has simply ended, which also yields a null slice. An
        // incomplete one gets a recreated container and another try after the pause.
        if (frame || reader.isComplete())
            return true;
        reader.recreateContainer();
        return false;
    });
    return frame;
}

// True asks for another call, false ends the job, whether by completion, loss or abort. The mutex
// is taken for each read and again for the bookkeeping at the end, but not for the writes, so a
// slow sink does not block a seek.
bool MoravelOpAtomSourceProcessor::Impl::nextIteration()
{
    // A stop is carried out here, between two iterations, so that no track is left a unit short.
    // What was delivered is recorded first, because the abort leaves before the usual place for
    // that.
    if (m_stopRequested && m_deliveredAUnitToPlay) {
        m_deliveredAllPromised = hasDeliveredAllPromised();
        m_abortRequested = true;
    }
    if (m_abortRequested)
        return false;
    // The first call does no more than preload. The track list exists only afterwards, so this is
    // when the sinks can be registered.
    if (m_state.load() < State::INITIALIZED)
        return initialize();

    // Only a track that can still be written waits for the others: one whose file ended inside its pre-charge would
    // hold them back for ever.
    bool pending = false;
    // True while some open track still has pre-charge to read. Tracks that are done with theirs
    // then sit out the iteration, so that they start level with the slowest.
    for (const std::optional<ReaderAndSink>& entry : m_tracks)
        pending = pending || (entry && entry->sink && !entry->sink->closed() && !entry->reader->allPrechargeIsRead());

    // Each track's unit of this iteration is read before any is written, so that a track that ends early can end the
    // others with it.
    std::vector<std::pair<ReaderAndSink*, Slice>> frames;
    bool lost = false;
    for (std::size_t index = 0; index < m_tracks.size(); ++index) {
        std::optional<ReaderAndSink>& entry = m_tracks[index];
        if (!entry || !entry->sink)
            continue;
        if (pending && entry->reader->allPrechargeIsRead())
            continue;

        // Locked anew for each track, so a seek can come in between two reads. State and abort are
        // therefore tested again once the lock is held.
        std::unique_lock lock(m_mutex);
        if (m_abortRequested)
            return false;
        // A seek has moved the readers meanwhile. The units gathered in this pass belong to the
        // old position and are dropped with the local vector, and the caller is asked to come
        // again.
        if (m_state.load() == State::ITERATION_SUPPRESSED)
            return true;
        // Holds on the first pass after the preload, when the sinks are known. The roll-out is
        // looked at before the first read, so that a range already at its end is not closed too
        // early.
        if (m_state.load() < State::ITERATING) {
            tryUpdatingRollout();
            m_state = State::ITERATING;
        }
        Slice frame = readNamingTheAtom(*entry);
        lock.unlock();

        if (frame) {
            frames.emplace_back(&*entry, std::move(frame));
        } else if (!entry->sink->closed()) {
            // `noteEndOfTrack` stands on the left so that it runs for each track that ends here;
            // the other way round, a first loss would keep later ones from being recorded.
            lost = noteEndOfTrack(*entry) || lost;
            VANTREL_LOG_INFO(L"MoravelOpAtomSourceProcessor closing track index '"
                             << index << L"'. Processed edit units: " << m_processedEditUnits.load() << L".");
            entry->sink->close();
        }
    }

    // Where one track has lost essence, the clip ends with it: a target of interleaved tracks would otherwise fill the
    // rest of that track up, and claim more than the source held.
    if (lost) {
        VANTREL_LOG_INFO(L"MoravelOpAtomSourceProcessor ends all tracks after " << m_processedEditUnits.load()
                                                                                << L" edit units, where one lost "
                                                                                   L"essence.");
        // The units that other tracks gave in this pass are not written. The outer `nextIteration`
        // then closes the sinks that are still open.
        return false;
    }
    const bool pushed = !frames.empty();
    for (auto& [entry, frame] : frames) {
        // The fixers behind the source judge the units within the write, and know no file.
        try {
            entry->sink->write(DataIO::ElementUnit(std::move(frame)));
        } catch (...) {
            rethrowNamingTheAtom(*entry);
        }
    }

    // The lock was not held during the writes, so an abort or a seek may have come in since. After
    // a seek, the positions no longer say anything about the pass just written, and nothing is
    // counted.
    const std::lock_guard lock(m_mutex);
    if (m_abortRequested)
        return false;
    if (m_state.load() == State::ITERATION_SUPPRESSED)
        return true;
    if (pushed) {
        ++m_processedEditUnits;
        // The reads have moved the positions, and a track may now stand at its end; the roll-out
        // has to be settled before the loop below compares positions with end frames.
        tryUpdatingRollout();
        if (!m_deliveredAUnitToPlay && hasDeliveredAUnitToPlay())
            m_deliveredAUnitToPlay = true;
    }
    // One open track short of its end is enough to go on. A track at frame 174 with an end frame
    // of 175 still asks for a pass, at 175 no longer.
    for (const std::optional<ReaderAndSink>& entry : m_tracks) {
        if (entry && entry->sink && !entry->sink->closed() &&
            asFrame(entry->reader->currentFrameIndex()) < entry->endFrame)
            return true;
    }
    m_deliveredAllPromised = hasDeliveredAllPromised();
    if (m_deliveredAllPromised && m_gaveUpOnGrowth)
        warnAboutDamageAfterTheEssence();
    return false;
}

/// A cut's pre-charge, which the pictures read ahead of the other tracks, plays nothing: a clip of it alone is one that
/// readers refuse.
bool MoravelOpAtomSourceProcessor::Impl::hasDeliveredAUnitToPlay() const
{
    // Tracks without a reader or sink, and those already closed, do not hold the answer back. A
    // track that ended inside its pre-charge would otherwise make it false for good.
    return std::ranges::all_of(m_tracks, [](const std::optional<ReaderAndSink>& entry) {
        return !entry || !entry->sink || entry->sink->closed() || entry->reader->hasReadAUnitToPlay();
    });
}

/// Where an atom was cut after its essence, in its footer say, its reading is given up as that of a file that has
/// stopped growing; once every track has all that the metadata promises, nothing was lost.
bool MoravelOpAtomSourceProcessor::Impl::hasDeliveredAllPromised() const
{
    // A recorded loss settles the matter without a look at the tracks.
    if (essenceLoss())
        return false;
    bool any = false;
    for (const std::optional<ReaderAndSink>& entry : m_tracks) {
        if (!entry || !entry->sink)
            continue;
        const Promise promise = promiseOf(*entry);
        // An unknown promise cannot be shown to be kept, so it counts as not delivered. `any`
        // likewise keeps an asset without a connected track from counting as delivered.
        if (!promise.units || entry->reader->currentFrameIndex() - entry->startFrame < *promise.units)
            return false;
        any = true;
    }
    return any;
}

void MoravelOpAtomSourceProcessor::Impl::warnAboutDamageAfterTheEssence() const
{
    const std::lock_guard lock(m_lossMutex);
    for (const std::wstring& file : m_incompleteFiles) {
        const std::wstring warning =
            KIV_TEXT(L"'" << file
                          << L"' holds all of the essence that the metadata promises, but it "
                             L"is not complete after it and had not grown for the job's wait.");
        Utilities::WarningHelper::pushGenericWarning(warning);
        VANTREL_LOG_WARN(warning);
    }
}

/// A track whose file ends before the range that the metadata promises fails the job, once what there was is written.
/// True for such a track.
bool MoravelOpAtomSourceProcessor::Impl::noteEndOfTrack(const ReaderAndSink& entry)
{
    const MoravelOpAtomEssenceReader& reader = *entry.reader;
    const std::int64_t read = reader.currentFrameIndex() - entry.startFrame;
    const Promise promise = promiseOf(entry);
    // After an abort a null slice may only mean that the waiting was broken off, so no loss is
    // noted. Otherwise, a track read from frame 65 to 155 has 90 units, and a promise of 110 makes
    // that a loss.
    if (m_abortRequested || !promise.units || read >= *promise.units)
        return false;

    std::wstring loss = endsEarly(*reader.trackInfo(), read, promise.units, promise.length);
    if (m_gaveUpOnGrowth)
        loss += KIV_TEXT(L" It holds " << reader.availableFileSize()
                                       << L" bytes, and had not grown for the job's wait when the job stopped waiting "
                                          L"for it.");
    Utilities::WarningHelper::pushGenericWarning(loss);
    VANTREL_LOG_WARN(loss);
    const std::lock_guard lock(m_lossMutex);
    // Several tracks can fall short in one job; their texts are joined with a space instead of the
    // last one replacing the others.
    m_essenceLoss = m_essenceLoss ? *m_essenceLoss + L' ' + loss : loss;
    return true;
}

std::optional<std::wstring> MoravelOpAtomSourceProcessor::Impl::essenceLoss() const
{
    // Returns a copy made under the lock, as the reading thread may be adding to the text.
    const std::lock_guard lock(m_lossMutex);
    return m_essenceLoss;
}

void MoravelOpAtomSourceProcessor::Impl::closeOutputSinks()
{
    // Runs once iterating has ended for whatever reason, an abort included. Sinks that were closed
    // when their own track ended are passed over, so none is closed twice.
    for (std::size_t index = 0; index < m_tracks.size(); ++index) {
        const std::optional<ReaderAndSink>& entry = m_tracks[index];
        if (!entry || !entry->sink || entry->sink->closed())
            continue;
        VANTREL_LOG_INFO(L"MoravelOpAtomSourceProcessor closing track index '" << index << L"'. Processed edit units: "
                                                                               << m_processedEditUnits.load() << L".");
        entry->sink->close();
    }
}

// The roll-out, under the lock

/// A track without an end has nothing after it to decode.
Rational64 MoravelOpAtomSourceProcessor::Impl::rolloutOf(const MoravelTrackReader& track) const
{
    if (track.endFrameWithoutRollout == noEnd)
        return 0;
    // Can throw `IndexOutOfBounds`; the search in `tryUpdatingRollout` takes that as a track that
    // cannot answer yet.
    return track.reader->rollout(track.endPosition);
}

void MoravelOpAtomSourceProcessor::Impl::adoptRollout(const Rational64& rollout)
{
    // The roll-out is kept in seconds because tracks may differ in rate: 0.08 s is 2 units at 25
    // per second and 4 at 50. The end is computed from the one without roll-out, so repeated calls
    // do not add up.
    m_rollout = rollout;
    for (std::optional<ReaderAndSink>& entry : m_tracks) {
        if (entry)
            entry->endFrame = withRollout(entry->endFrameWithoutRollout,
                                          Core::convertSecondsToUnits(m_rollout, entry->reader->editRate()));
    }
}

bool MoravelOpAtomSourceProcessor::Impl::needsRolloutResolution() const
{
    // True as soon as one track has no open sink or has reached its present end. The roll-out can
    // wait no longer then, for that track would stop while another's need might still move the
    // end.
    for (const std::optional<ReaderAndSink>& entry : m_tracks) {
        if (entry &&
            (!entry->sink || entry->sink->closed() || asFrame(entry->reader->currentFrameIndex()) >= entry->endFrame))
            return true;
    }
    return false;
}

/// All tracks go on until the one that needs the most after its end has it, so that they end together.
void MoravelOpAtomSourceProcessor::Impl::tryUpdatingRollout()
{
    if (m_pendingRollout.empty())
        return;

    // First come the tracks that stand exactly at their own end. Their need is asked for, counted
    // and struck off the list, and only the largest one is adopted, so the end frames are
    // recomputed at most once here.
    Rational64 largest = m_rollout;
    std::erase_if(m_pendingRollout, [&](MoravelTrackReader* track) {
        if (asFrame(track->reader->currentFrameIndex()) != track->endFrameWithoutRollout)
            return false;
        largest = std::max(largest, rolloutOf(*track));
        return true;
    });
    if (largest != m_rollout)
        adoptRollout(largest);

    // While a track is held up at its end, those still short of theirs are asked in advance. The
    // condition is evaluated again after each raise, since the later end frames may have freed
    // that track, and the rest can then wait.
    while (!m_pendingRollout.empty() && needsRolloutResolution()) {
        bool raised = false;
        std::erase_if(m_pendingRollout, [&](MoravelTrackReader* track) {
            // After a raise the remaining tracks keep their place and are not asked in this round.
            if (raised)
                return false;
            Rational64 rollout;
            try {
                rollout = rolloutOf(*track);
            } catch (const MoravelExceptions::IndexOutOfBounds&) {
                return false;
            }
            // The track that raises the roll-out stays pending, while one whose need is already
            // covered is removed. With 0 adopted, a need of 0.04 s raises the end by one frame at
            // 25 per second and ends the round.
            if (rollout > m_rollout) {
                adoptRollout(rollout);
                raised = true;
            }
            return !raised;
        });
        // A round without a raise settles the question. The list is emptied, including tracks that
        // could not answer, so the roll-out stays as it is from here on.
        if (!raised) {
            m_pendingRollout.clear();
            break;
        }
    }
}

// Seeking, under the lock

Rational64 MoravelOpAtomSourceProcessor::Impl::seekTrack(MoravelOpAtomEssenceReader& reader,
                                                         const Rational64& position) const
{
    // Tries at most twice and never pauses, because the mutex is held. If the file is complete,
    // the first failure is passed on; otherwise the container is recreated once, and a second
    // failure goes to `seek`.
    Rational64 preCharge;
    try {
        reader.seek(position, preCharge);
        return preCharge;
    } catch (const MoravelExceptions::IndexOutOfBounds&) {
        if (reader.isComplete())
            throw;
    }
    reader.recreateContainer();
    reader.seek(position, preCharge);
    return preCharge;
}

bool MoravelOpAtomSourceProcessor::Impl::seek(const Rational64& position)
{
    // Waits for a read in progress, which can itself be waiting for a file to grow.
    const std::lock_guard lock(m_mutex);
    if (m_abortRequested)
        return false;
    if (!initialized()) {
        VANTREL_LOG_WARN(L"Trying to seek MoravelOpAtomSourceProcessor before it is initialized. Ignoring call.");
        return false;
    }
    // Settled before the readers move, as the roll-out is judged from where they stand.
    if (m_state.load() < State::ITERATING) {
        tryUpdatingRollout();
        m_state = State::ITERATING;
    }

    std::vector<std::pair<MoravelOpAtomEssenceReader*, MoravelOpAtomEssenceReader::PositionToken>> sought;
    for (std::size_t index = 0; index < m_readers.size(); ++index) {
        if (!m_readers[index])
            continue;
        MoravelOpAtomEssenceReader& reader = *m_readers[index];
        // Saved before the attempt, so the list also covers the reader whose seek fails.
        sought.emplace_back(&reader, reader.savePosition());
        Rational64 preCharge;
        try {
            preCharge = seekTrack(reader, position);
        } catch (const MoravelExceptions::IndexOutOfBounds&) {
            if (index == 0)
                return false;
            if (reader.isComplete())
                throw;
            // Later tracks of a growing file may lag behind the first. The readers go back to
            // where they were and the state is left alone, so iterating continues as if no seek
            // had been asked for.
            for (const auto& [earlier, token] : sought)
                earlier->restorePosition(token);
            return false;
        }
        // A pre-charge other than zero is always stored. A zero only replaces a value that is
        // already there, so a track without one stays without.
        std::optional<Rational64>& outputPreCharge = m_targetAssetInfo->m_tracks[index]->m_framePreCharge;
        if (preCharge != 0)
            outputPreCharge = preCharge;
        else if (outputPreCharge)
            outputPreCharge = Rational64(0);
    }

    // The start of the cut is taken from the session anew and aligned to the edit rate. The check
    // is repeated because the pre-charge at the new position can differ from that of the preload.
    if (const InputMediaCut* cut = m_session.inputCut()) {
        constexpr bool clampStart = true;
        Core::TimeRange cutRange(*cut, clampStart);
        cutRange.align(AssetInfoHandler::computeEditRate(*m_targetAssetInfo));
        m_cutRange.setStart(cutRange.start(), false);
        checkCutSupported();
    }
    // A pass that is under way sees this at its next lock and stops pushing. Nothing more is read
    // until `unsuppressIterating` is called.
    m_state = State::ITERATION_SUPPRESSED;
    return true;
}

// The processor

MoravelOpAtomSourceProcessor::MoravelOpAtomSourceProcessor(std::wstring name, const MediaSessionInternal& session,
                                                           AssetInfo_const_ptr sourceAssetInfo)
    : SourcePushProcessor(session), VantrelObjectHelper(std::move(name)),
      m_impl(std::make_unique<Impl>(session, std::move(sourceAssetInfo)))
{
}

// Defined here, where `Impl` is complete, as the `unique_ptr` needs that to delete it.
MoravelOpAtomSourceProcessor::~MoravelOpAtomSourceProcessor() = default;

PushOutput& MoravelOpAtomSourceProcessor::pushOutput()
{
    KIV_ENFORCE(this->isPreloaded(), InvalidState, L"MoravelOpAtomSourceProcessor has not been preloaded yet.");
    return *this;
}

AssetInfo_const_ptr MoravelOpAtomSourceProcessor::outputAssetInfo() const
{
    return m_impl->outputAssetInfo();
}

// Has to come before the first `nextIteration`: the overrides are applied during the preload, and
// a later call has no effect on the output asset.
void MoravelOpAtomSourceProcessor::setOverrides(PresetsAndOverrides::SourceOverrides_const_ptr overrides)
{
    m_impl->m_sourceOverrides = std::move(overrides);
}

// Likewise read only during the preload. An empty set of rules means every track type.
void MoravelOpAtomSourceProcessor::forceDetectBoundedEditUnitSize(const BoundsDetectionRules& rules)
{
    m_impl->m_forceDetectBoundedEditUnitSize = true;
    m_impl->m_forceDetectTypes = rules;
}

bool MoravelOpAtomSourceProcessor::isWaiting(std::chrono::milliseconds maximumWait)
{
    if (!m_impl->partlyInitialized())
        return false;
    KIV_ENFORCE(maximumWait.count() >= 0, InvalidValue,
                L"Type size exceeded when converting signed to unsigned value.");
    // Any file resized at or after this time counts as growing. With the clock at 10 s and a wait
    // of 3 s the threshold is 7 s: a resize at 8 s means waiting, one at 6 s does not.
    const std::uint64_t threshold =
        ContainerIF::SizeInfo::now() -
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(maximumWait).count());
    bool waiting = false;
    m_impl->forEachReader([&](MoravelOpAtomEssenceReader& reader) {
        // The size is refreshed only if the time known so far is too old, and the time is then
        // read again, as the refresh may have noticed new bytes.
        waiting = waiting || reader.lastResizeTime() >= threshold ||
                  (reader.refreshContainerSizeInfoIfIncomplete() && reader.lastResizeTime() >= threshold);
    });
    return waiting;
}

// True before the files are open, when there is nothing yet to wait for; afterwards a single
// incomplete file makes it false.
bool MoravelOpAtomSourceProcessor::isSourceComplete() const
{
    if (!m_impl->partlyInitialized())
        return true;
    bool complete = true;
    m_impl->forEachReader([&](MoravelOpAtomEssenceReader& reader) { complete = complete && reader.isComplete(); });
    return complete;
}

std::optional<std::wstring> MoravelOpAtomSourceProcessor::essenceLoss() const
{
    return m_impl->essenceLoss();
}

bool MoravelOpAtomSourceProcessor::deliveredAllPromised() const
{
    return m_impl->m_deliveredAllPromised;
}

void MoravelOpAtomSourceProcessor::signalSourceCompletion()
{
    m_impl->requirePartlyInitialized(L"signalSourceCompletion");
    // Asked before any reader is told of the completion, as is each file below, so that what gets
    // recorded is the state at the time of giving up.
    if (!isSourceComplete())
        m_impl->m_gaveUpOnGrowth = true;
    m_impl->forEachReader([this](MoravelOpAtomEssenceReader& reader) {
        if (!reader.isComplete())
            m_impl->noteGivenUpOn(reader.trackInfo()->m_mediaFile);
        reader.signalCompletion();
    });
}

std::uint64_t MoravelOpAtomSourceProcessor::availableSourceFileSize() const
{
    m_impl->requirePartlyInitialized(L"availableSourceFileSize");
    // Summed per reader, so it grows when any of the files does. Tracks without a media file add
    // nothing.
    std::uint64_t size = 0;
    m_impl->forEachReader([&](MoravelOpAtomEssenceReader& reader) { size += reader.availableFileSize(); });
    return size;
}

std::chrono::milliseconds MoravelOpAtomSourceProcessor::timeSinceLastSeenGrowing() const
{
    m_impl->requirePartlyInitialized(L"timeSinceLastSeenGrowing");
    std::uint64_t last = 0;
    m_impl->forEachReader([&](MoravelOpAtomEssenceReader& reader) { last = std::max(last, reader.lastResizeTime()); });
    // No reader has a resize time, so the longest possible span is returned.
    if (last == 0)
        return std::chrono::milliseconds::max();
    const std::uint64_t now = ContainerIF::SizeInfo::now();
    // Goes by the file that grew last. A resize later than `now` gives 0, as the unsigned
    // difference would wrap round to a huge span.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(now > last ? now - last : 0));
}

std::optional<Rational64> MoravelOpAtomSourceProcessor::availableDuration() const
{
    if (!m_impl->partlyInitialized())
        return std::nullopt;
    // The shortest track decides, because only up to there can all of them be read: 12 s of
    // picture and 10 s of sound give 10 s. Without any reader the end of the timeline remains.
    Rational64 duration = Core::s_timelineEnd;
    m_impl->forEachReader(
        [&](MoravelOpAtomEssenceReader& reader) { duration = std::min(duration, reader.availableDuration()); });
    return duration;
}

bool MoravelOpAtomSourceProcessor::seek(const Rational64& position)
{
    return m_impl->seek(position);
}

void MoravelOpAtomSourceProcessor::unsuppressIterating()
{
    m_impl->unsuppressIterating();
}

bool MoravelOpAtomSourceProcessor::nextIteration()
{
    if (m_impl->nextIteration())
        return true;
    // The sinks are closed here for every way of ending that returns false. An exception passes by
    // without closing them.
    m_impl->closeOutputSinks();
    return false;
}

// Takes no lock, since the reading thread may be holding it while it waits for a file. That wait
// ends at its next look at the flag.
bool MoravelOpAtomSourceProcessor::attemptToAbort()
{
    m_impl->m_abortRequested = true;
    return true;
}

// Unlike an abort, a stop is put off until each connected track has given a unit to play. Before
// that the request is only noted, and `nextIteration` acts on it later.
bool MoravelOpAtomSourceProcessor::attemptToStopBetweenEditUnits()
{
    // The reading thread looks at the request once it has given a unit to play, so one of the two sees the other.
    m_impl->m_stopRequested = true;
    if (m_impl->m_deliveredAUnitToPlay)
        m_impl->m_abortRequested = true;
    return true;
}

std::uint64_t MoravelOpAtomSourceProcessor::processedEditUnitsCount()
{
    return m_impl->m_processedEditUnits;
}

bool MoravelOpAtomSourceProcessor::isPreloaded() const
{
    return m_impl->initialized();
}

void MoravelOpAtomSourceProcessor::registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink)
{
    // Before the preload the list is empty, so any index is refused. A track without a reader
    // accepts only a null sink, as it would never write to another.
    KIV_ENFORCE(trackIndex < m_impl->m_tracks.size(), IndexOutOfBounds, L"Invalid trackIndex passed");
    std::optional<Impl::ReaderAndSink>& entry = m_impl->m_tracks[trackIndex];
    if (entry) {
        entry->sink = std::move(sink);
        return;
    }
    KIV_ENFORCE(sink == nullptr, InvalidState, L"Cannot connect a sink when no file locator is provided");
}

DataIO::ElementUnitSink_ptr MoravelOpAtomSourceProcessor::outputTrackSink(std::size_t trackIndex)
{
    KIV_ENFORCE(trackIndex < m_impl->m_tracks.size(), IndexOutOfBounds, L"Invalid trackIndex passed");
    const std::optional<Impl::ReaderAndSink>& entry = m_impl->m_tracks[trackIndex];
    // Null has two causes that the caller cannot tell apart: the track has no media file, or no
    // sink was registered.
    return entry ? entry->sink : nullptr;
}

std::size_t MoravelOpAtomSourceProcessor::trackCount() const
{
    // Goes through the checked accessor, so it throws `InvalidState` before the preload. Tracks
    // without a media file are counted too.
    return m_impl->outputAssetInfo()->m_tracks.size();
}

EssenceTrackInfo_const_ptr MoravelOpAtomSourceProcessor::trackInfo(std::size_t trackIndex) const
{
    KIV_ENFORCE(m_impl->initialized(), InvalidState,
                L"MoravelOpAtomSourceProcessor is required to be preloaded in order to access to output tracks.");
    // An index past the last track throws `std::out_of_range` from `at`.
    return m_impl->m_targetAssetInfo->m_tracks.at(trackIndex);
}

} // namespace Vantrel::Processors::OpAtom
