#include "Processors/EditList/EditListSourceProcessor.h"

#include "ChainProcessing/SampleSourceChainHandler.h"
#include "Core/TimeUtils.h"
#include "DataIO/ElementUnitSink.h"
#include "DataIO/Sound/BlockAlign.h"
#include "DataIO/Sources/MultiSoundElementUnitSource.h"
#include "EditList/EditClip.h"
#include "EditList/EditListInfo.h"
#include "EditList/EditListInfoIterator.h"
#include "EditList/EditListMediaSession.h"
#include "EditList/EditTrack.h"
#include "EditList/TimelineSection.h"
#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Utilities/Thread/ThreadPool.h"
#include "platform/Machine/Cpus.h"

#include <Vantrel/ChainManager.h>
#include <Vantrel/IEventNotifier.h>

#include <atomic>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <sstream>
#include <utility>
#include <vector>

namespace Vantrel::Processors::EditList {

using ChainProcessing::SampleSourceChainHandler;
using Utilities::Thread::BackgroundJobState;
using Utilities::Thread::IBackgroundJobFuture;
using Handler_ptr = std::shared_ptr<SampleSourceChainHandler>;
using Vantrel::EditList::TimelineSectionSource_ptr;
using Position = MXF::SDK::Templates::Rational<long long>;

namespace {

constexpr std::chrono::milliseconds defaultHangDetectionInterval{180'000};

/// A section source whose inner chain has not started; its track sources are already part of the output tracks.
struct SectionSourcePendingEntry {
    Position m_startPosition;
    TimelineSectionSource_ptr m_source;
    Handler_ptr m_handler;
};

struct SectionSourceProcessingEntry {
    TimelineSectionSource_ptr m_source;
    Handler_ptr m_handler;
    std::shared_ptr<IBackgroundJobFuture> m_future;
};

/// One timeline section in progress.
struct SectionProcessingEntry {
    std::vector<SectionSourceProcessingEntry> m_running;
    std::vector<SectionSourcePendingEntry> m_pending;
};

/// Progress, warnings and states of an inner chain are not the job's.
class DelegatingEventNotifier final : public IEventNotifier {
public:
    void onProgress(const IProgress&, Core::Int64) override {}
    void onWarning(const IWarning&) override {}
    void onStateUpdate(const ProcessingState&) override {}
    void onMediaAssetLocationChanged(const FileBasedAsset&) override {}
};

std::wstring describe(const Vantrel::EditList::TimelineSectionSource& source)
{
    return source.description(L", ");
}

__extension__ using Wide = __int128;

/// Whether a time lies on an edit unit of the track: within a hundredth of one, as the conversion to units counts it,
/// or, for sound, within less than one sample, as the sample nearest to a frame boundary at 30000/1001 does.
bool liesOnEditUnit(const Position& seconds, const EssenceTrackInfo& track)
{
    // seconds * rate = a / b, with b > 0.
    const Wide a = Wide{seconds.numerator()} * track.m_editRate.numerator();
    const Wide b = Wide{seconds.denominator()} * track.m_editRate.denominator();
    const Wide whole = a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b));
    const Wide off = a >= whole * b ? a - whole * b : whole * b - a;
    const auto* sound = dynamic_cast<const SoundTrackInfo*>(&track);
    if (!sound || sound->m_audioSamplingRate.numerator() <= 0 || sound->m_audioSamplingRate.denominator() <= 0)
        return 100 * off <= b;
    // off / b units of sampling / edit rate samples each.
    const MXF::SDK::Templates::Rational<int>& sampling = sound->m_audioSamplingRate;
    return off * sampling.numerator() * track.m_editRate.denominator() <
           b * sampling.denominator() * track.m_editRate.numerator();
}

/// The units of a track that reach at least `seconds` in; each ends at or after its exact end, as a sound cadence
/// cuts them. None for a track without a rate.
std::uint64_t unitsReaching(const Position& seconds, const Rational32& rate)
{
    if (rate.numerator() <= 0 || rate.denominator() <= 0 || seconds <= Position{0, 1})
        return 0;
    const Wide a = Wide{seconds.numerator()} * rate.numerator();
    const Wide b = Wide{seconds.denominator()} * rate.denominator();
    return static_cast<std::uint64_t>((a + b - 1) / b);
}

/// The end, in units of a track at `rate`, of the frame at `frameRate` in which the track's unit `unit` starts.
std::uint64_t frameEndAfter(std::uint64_t unit, const Rational32& rate, const Rational32& frameRate)
{
    const Position start = Position{static_cast<long long>(unit), 1} * Position{rate.denominator(), rate.numerator()};
    const Position framePeriod{frameRate.denominator(), frameRate.numerator()};
    const auto endOfFrames = [&](std::uint64_t frames) {
        return unitsReaching(Position{static_cast<long long>(frames), 1} * framePeriod, rate);
    };
    const std::uint64_t frames = unitsReaching(start, frameRate);
    const std::uint64_t end = endOfFrames(frames);
    return end > unit ? end : endOfFrames(frames + 1);
}

/// The sections, their slices and the sound joins all count whole edit units of the mezzanine: a clip that starts,
/// ends or enters its source inside one would be moved to a boundary without a word, so it is refused before the run.
void refuseCutsInsideEditUnits(const Vantrel::EditList::EditListInfo& editList, const AssetInfo& mezzanine)
{
    for (std::size_t trackIndex = 0; trackIndex < editList.tracksCount() && trackIndex < mezzanine.m_tracks.size();
         ++trackIndex) {
        const Vantrel::EditList::EditTrack_const_ptr track = editList.track(trackIndex);
        const EssenceTrackInfo& format = *mezzanine.m_tracks[trackIndex];
        if (format.m_editRate.numerator() <= 0 || format.m_editRate.denominator() <= 0)
            continue;
        Position start{0, 1};
        for (std::size_t clipIndex = 0; clipIndex < track->clipsCount(); ++clipIndex) {
            const Vantrel::EditList::EditClip_const_ptr clip = track->clip(clipIndex);
            const Position end = start + clip->length();
            const std::pair<const wchar_t*, Position> cuts[] = {
                {L"starts at ", start}, {L"ends at ", end}, {L"plays its source from ", clip->sourceStartTime()}};
            for (const auto& [cut, at] : std::span(cuts, clip->isFiller() ? 2 : 3)) {
                if (!liesOnEditUnit(at, format))
                    KIV_THROW(OperationNotAllowed,
                              L"The clip at index '"
                                  << clipIndex << L"' of " << editTrackName(*track, trackIndex) << L" " << cut << at
                                  << L" s, which lies inside an edit unit of the track's edit rate "
                                  << format.m_editRate << L". A cut inside an edit unit cannot be played exactly.");
            }
            start = end;
        }
    }
}

} // namespace

class EditListSourceProcessor::Impl {
public:
    /// Runs one inner chain on a thread of the pool. When it fails the whole processor aborts, so that no thread stays
    /// blocked on a queue that this chain would have filled; the next iteration then reports the failure.
    class SubChainRunJob final : public Utilities::Thread::IBackgroundJob {
    public:
        SubChainRunJob(Impl& processor, Handler_ptr handler) : m_processor(processor), m_handler(std::move(handler)) {}

        void abort() override { m_handler->abort(); }

        void run() override
        {
            try {
                m_handler->setupChain();
                KIV_ENFORCE(m_handler->run() == ChainProcessing::ChainManager::CONVERSION_COMPLETED, InvalidState,
                            L"EditListSourceProcessor internal chain failed.");
            } catch (...) {
                m_processor.abortFromInnerChain(std::current_exception());
                throw;
            }
        }

    private:
        Impl& m_processor;
        const Handler_ptr m_handler;
    };

    Impl(const wchar_t* name, const MediaSessionInternal& session)
        : m_name(name ? name : L""), m_editListSession(sessionOf(session)),
          m_threadPool(std::make_unique<Utilities::Thread::ThreadPool>(Machine::usableCpuCount(),
                                                                       Utilities::Thread::POOL_QUEUE_UNLIMITED))
    {
        m_outputAssetInfo = m_editListSession.getContainer().mezzanineFormat();
        KIV_ENFORCE(m_outputAssetInfo != nullptr, InvalidState,
                    L"EditListSourceProcessor requires mezzanine format to be set in the EditListMediaSession to run.");
        if (const Vantrel::EditList::EditListInfo_ptr editList = m_editListSession.getContainer().editListInfo())
            refuseCutsInsideEditUnits(*editList, *m_outputAssetInfo);
    }

    ~Impl()
    {
        {
            const std::lock_guard lock(m_mutex);
            abort();
        }
        for (SectionProcessingEntry& section : m_sections) {
            for (SectionSourceProcessingEntry& entry : section.m_running) {
                try {
                    entry.m_future->wait(-1);
                    checkSubChainState(entry, false);
                } catch (...) {
                    Kiv::Exceptions::warnAboutCurrentException(
                        L"EditListSourceProcessor ended with an inner chain that failed: ");
                }
            }
        }
        m_threadPool.reset();
        m_sections.clear();
    }

    static const Vantrel::EditList::EditListMediaSession& sessionOf(const MediaSessionInternal& session)
    {
        const auto* editList = dynamic_cast<const Vantrel::EditList::EditListMediaSession*>(&session);
        KIV_ENFORCE(editList != nullptr, InvalidElement, L"EditListSourceProcessor requires an EditListMediaSession.");
        return *editList;
    }

    void checkTrackIndex(std::size_t trackIndex) const
    {
        KIV_ENFORCE(trackIndex < m_outputAssetInfo->m_tracks.size(), IndexOutOfBounds, L"Invalid trackIndex passed.");
    }

    /// Each section's inner chain holds as much as the chain that plays the edit list may.
    void setMemoryProfileMode(ChainProcessing::MemoryProfileMode mode)
    {
        const std::lock_guard lock(m_mutex);
        m_memoryProfileMode = mode;
        for (SectionProcessingEntry& section : m_sections) {
            for (SectionSourceProcessingEntry& entry : section.m_running)
                entry.m_handler->setMemoryProfileMode(mode);
        }
    }

    // Abort.

    /// With the mutex held.
    void abort()
    {
        if (m_aborted.exchange(true))
            return;
        for (SectionProcessingEntry& section : m_sections) {
            for (SectionSourceProcessingEntry& entry : section.m_running)
                entry.m_handler->abort();
            for (SectionSourcePendingEntry& entry : section.m_pending)
                entry.m_handler->abort();
        }
    }

    /// The first inner chain to fail aborts the others, which may then fail in turn as they are torn down; the
    /// processor reports the first one's error.
    void abortFromInnerChain(std::exception_ptr error)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_aborted) {
            m_abortedByInnerChain = true;
            const std::lock_guard failureLock(m_failureMutex);
            m_innerFailure = std::move(error);
        }
        abort();
    }

    std::exception_ptr innerFailure()
    {
        const std::lock_guard lock(m_failureMutex);
        return m_innerFailure;
    }

    std::wstring stateDescription() const
    {
        std::wostringstream text;
        text << L"Processed edit units count: " << m_processedEditUnits.load()
             << L", processed timeline sections count: " << m_processedSections
             << L", processing timeline sections count: " << m_sections.size();
        for (std::size_t section = 0; section < m_sections.size(); ++section) {
            text << L"\n- Processing timeline section[" << section << L"]: ";
            const SectionProcessingEntry& entry = m_sections[section];
            for (std::size_t source = 0; source < entry.m_running.size(); ++source) {
                text << L"\n-- Processing Source[" << source << L"]: " << describe(*entry.m_running[source].m_source)
                     << L", State = " << Utilities::Thread::to_string(entry.m_running[source].m_future->state());
            }
            for (std::size_t source = 0; source < entry.m_pending.size(); ++source)
                text << L"\n-- Pending Source[" << source << L"]: " << describe(*entry.m_pending[source].m_source);
        }
        return text.str();
    }

    // Stop between edit units.

    /// Once a stop is asked for, each open track plays on to the same moment: the end of the frame, at the
    /// composition's rate, that the track furthest on has reached, or the first frame where none has begun one. The
    /// tracks may count at rates of their own, such as sound that counts samples: a stop at once could leave a track
    /// less than a frame's sound, which cannot be cut into frames, or tracks of different lengths. A track that has
    /// ended counts too: a package's pictures may all have been read while its sound is still in its first frame.
    void fixUnitsAtStop()
    {
        const Rational32 frameRate = AssetInfoHandler::computeEditRate(*m_outputAssetInfo);
        Position reached{0, 1};
        for (const auto& [index, delivered] : m_deliveredUnits) {
            const Rational32& rate = m_outputAssetInfo->m_tracks[index]->m_editRate;
            if (rate.numerator() > 0 && rate.denominator() > 0) {
                reached = std::max(reached, Position{static_cast<long long>(delivered), 1} *
                                                Position{rate.denominator(), rate.numerator()});
            }
        }
        const std::uint64_t frames = std::max<std::uint64_t>(unitsReaching(reached, frameRate), 1);
        const Position end =
            Position{static_cast<long long>(frames), 1} * Position{frameRate.denominator(), frameRate.numerator()};
        for (const auto& [index, source] : m_openTracks)
            m_unitsAtStop[index] = unitsReaching(end, m_outputAssetInfo->m_tracks[index]->m_editRate);
        m_stopFixed = true;
        VANTREL_LOG_INFO(L"EditListSourceProcessor stops between edit units after " << frames << L" frames at "
                                                                                    << frameRate << L".");
    }

    bool reachedStop(std::size_t index) const
    {
        return m_stopFixed && m_deliveredUnits.at(index) >= m_unitsAtStop.at(index);
    }

    /// The inner chains still have units for the tracks, which no one reads any more.
    bool finishStopped()
    {
        {
            const std::lock_guard lock(m_mutex);
            abort();
        }
        return finishAborted();
    }

    // Iteration.

    bool nextIteration()
    {
        if (m_aborted)
            return finishAborted();
        if (!m_iterator)
            connectOutputSinks();
        if (m_stopRequested && !m_stopFixed)
            fixUnitsAtStop();
        processingMaintenance();

        bool delivered = false;
        for (auto track = m_openTracks.begin(); track != m_openTracks.end();) {
            const std::size_t index = track->first;
            DataIO::MultiElementUnitSource& source = *track->second;
            if (reachedStop(index)) {
                VANTREL_LOG_INFO(L"EditListSourceProcessor is closing track index '"
                                 << index << L"' at the stop, after " << m_deliveredUnits.at(index) << L" units.");
                m_sinks.at(index)->close();
                track = m_openTracks.erase(track);
                continue;
            }
            if (!source.endOfStream()) {
                std::optional<DataIO::ElementUnit> unit = readRun(index, source);
                if (m_aborted)
                    return finishAborted();
                // The last source may end just after the test above and give nothing: the track is looked at again
                // in the next iteration.
                if (unit && !unit->empty()) {
                    write(index, std::move(*unit));
                    if (m_aborted)
                        return finishAborted();
                    delivered = true;
                }
                ++track;
                continue;
            }
            // Later sections join a track only when it needs them, and an inner chain that delivered fewer units
            // than its clip can reach this point before they have been asked for.
            {
                const std::lock_guard lock(m_mutex);
                ensureTrackProcessing(index);
            }
            if (!source.endOfStream()) {
                ++track;
                continue;
            }
            // An inner chain that fails ends its streams too, as its target closes them, and an abort ends them all:
            // the track has not ended then, and closing its sink would flush what lies downstream as if it had, which
            // may fail for want of the rest and hide the failure that caused it.
            awaitChainsThatHaveEnded(index);
            if (m_aborted)
                return finishAborted();
            VANTREL_LOG_INFO(L"EditListSourceProcessor is about to close a sink for track index '"
                             << index << L"'. Processed edit units for track: " << m_processedEditUnits.load() << L".");
            m_sinks.at(index)->close();
            track = m_openTracks.erase(track);
        }

        if (m_openTracks.empty()) {
            if (m_stopFixed)
                return finishStopped();
            waitForRunningJobs(true);
            return false;
        }
        if (delivered)
            ++m_processedEditUnits;
        return true;
    }

    /// What a track hands on in one iteration, as one unit: a unit of its own, or, of sound that counts samples, the
    /// samples up to the end of the composition's frame in which the next one lies, or further where its units are
    /// longer. A sample at a time through the queues and the processors downstream cost a package's sound some 1,920
    /// iterations a frame. A run stops short where the source that it reads ends, as the next one may belong to an
    /// inner chain that has not started yet, and is cut at a stop. Counts the units that it reads; gives nothing
    /// where the track has nothing now.
    std::optional<DataIO::ElementUnit> readRun(std::size_t index, DataIO::MultiElementUnitSource& source)
    {
        std::uint64_t& delivered = m_deliveredUnits.at(index);
        std::optional<DataIO::ElementUnit> unit = source.read();
        if (!unit || unit->empty() || m_aborted)
            return unit;
        const std::uint64_t start = delivered;
        delivered += unitsIn(index, *unit);
        if (!m_countsSamples.contains(index))
            return unit;

        const Rational32& rate = m_outputAssetInfo->m_tracks[index]->m_editRate;
        std::uint64_t end = frameEndAfter(start, rate, m_frameRate);
        if (m_stopFixed)
            end = std::min(end, m_unitsAtStop.at(index));
        const DataIO::ElementUnit::Metadata metadata = unit->metadata();
        DataIO::Chain run = unit->extractChainData();
        while (delivered < end && source.staysOnCurrentSource() && !m_aborted) {
            std::optional<DataIO::ElementUnit> next = source.read();
            if (!next || next->empty())
                break;
            delivered += unitsIn(index, *next);
            for (const DataIO::Slice& slice : next->chainData())
                run.extend(slice);
        }
        if (m_stopFixed && delivered > m_unitsAtStop.at(index))
            cutAtStop(index, start, run);
        return DataIO::ElementUnit(std::move(run), metadata);
    }

    /// The edit units that a unit of the track holds: its samples where they are its edit units.
    std::uint64_t unitsIn(std::size_t index, const DataIO::ElementUnit& unit) const
    {
        const auto blockAlign = m_sampleBlockAligns.find(index);
        return DataIO::editUnitsOf(unit.size(), blockAlign == m_sampleBlockAligns.end() ? 0 : blockAlign->second);
    }

    /// A run of samples that `start` began may pass the stop, which falls inside one of the units that it joined.
    void cutAtStop(std::size_t index, std::uint64_t start, DataIO::Chain& run)
    {
        const std::uint64_t stop = m_unitsAtStop.at(index);
        DataIO::Chain kept;
        run.chopBegin((stop - start) * m_sampleBlockAligns.at(index), kept);
        run = std::move(kept);
        m_deliveredUnits.at(index) = stop;
    }

    /// An abort of the chain may close what lies downstream while a unit is on its way there.
    void write(std::size_t track, DataIO::ElementUnit&& unit)
    {
        try {
            m_sinks.at(track)->write(std::move(unit));
        } catch (...) {
            if (!m_aborted)
                throw;
            Kiv::Exceptions::warnAboutCurrentException(L"EditListSourceProcessor dropped a unit as it was aborted: ");
        }
    }

    /// The failure of an inner chain that aborted the processor is the processor's. Once an abort was asked for,
    /// inner chains may fail as they are torn down, which is only logged: the job was aborted.
    bool finishAborted()
    {
        waitForRunningJobs(m_abortedByInnerChain);
        closeOutputTrackSinks();
        return false;
    }

    void connectOutputSinks()
    {
        Vantrel::EditList::EditListReadingObjectsContainer& container = m_editListSession.getContainer();
        const Vantrel::EditList::EditListInfo_ptr editList = container.editListInfo();
        KIV_ENFORCE(editList != nullptr, InvalidState,
                    L"EditListSourceProcessor requires an edit list in the "
                    L"EditListMediaSession to run.");
        const AssetInfo_ptr mezzanine = m_outputAssetInfo->clone();
        m_frameRate = AssetInfoHandler::computeEditRate(*m_outputAssetInfo);

        std::size_t composition = 0;
        for (std::size_t index = 0; index < m_outputAssetInfo->m_tracks.size(); ++index) {
            if (!m_sinks.contains(index)) {
                VANTREL_LOG_INFO(L"EditListSourceProcessor removing composition track '"
                                 << composition << L"' from edit list as no output sink was connected by the chain.");
                editList->eraseTrack(composition);
                mezzanine->m_tracks.erase(mezzanine->m_tracks.begin() + static_cast<std::ptrdiff_t>(composition));
                continue;
            }
            m_compositionTracks[index] = composition++;
            m_deliveredUnits[index] = 0;
            const EssenceTrackInfo_ptr& track = m_outputAssetInfo->m_tracks[index];
            if (track->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_SOUND) {
                auto joined = std::make_shared<DataIO::MultiSoundElementUnitSource>(
                    std::dynamic_pointer_cast<const SoundTrackInfo>(track));
                // Every track lasts as long as the composition, the shorter ones followed by silence.
                if (m_outputAssetInfo->m_duration.numerator() > 0)
                    joined->endsAfter(static_cast<std::uint64_t>(
                        Core::convertSecondsToUnits(m_outputAssetInfo->m_duration, track->m_editRate)));
                m_openTracks[index] = std::move(joined);
                if (m_frameRate > Rational32(0) && track->m_editRate > m_frameRate)
                    m_countsSamples.insert(index);
                const auto& sound = dynamic_cast<const SoundTrackInfo&>(*track);
                if (DataIO::editUnitsAreSamples(sound))
                    m_sampleBlockAligns.emplace(index, DataIO::blockAlignOf(sound));
            } else
                m_openTracks[index] = std::make_shared<DataIO::MultiElementUnitSource>();
        }

        m_iterator = std::make_unique<Vantrel::EditList::EditListInfoIterator>(editList);
        container.setMezzanineFormat(mezzanine);
        container.setEditListInfo(editList);
    }

    /// With the mutex held: retires what has finished, and lets every open track know where its next units come from.
    void processingMaintenance()
    {
        const std::lock_guard lock(m_mutex);
        for (auto section = m_sections.begin(); section != m_sections.end();) {
            // Every entry is checked before any is removed: a check may describe all sections in its log line.
            std::vector<bool> finished;
            for (const SectionSourceProcessingEntry& entry : section->m_running)
                finished.push_back(checkSubChainState(entry, true));
            for (std::size_t index = finished.size(); index-- > 0;) {
                if (finished[index])
                    section->m_running.erase(section->m_running.begin() + static_cast<std::ptrdiff_t>(index));
            }
            if (!section->m_running.empty() || !section->m_pending.empty()) {
                ++section;
                continue;
            }
            section = m_sections.erase(section);
            ++m_processedSections;
        }
        for (const auto& [index, source] : m_openTracks)
            ensureTrackProcessing(index);
    }

    /// With the mutex held.
    void ensureTrackProcessing(std::size_t outputTrack)
    {
        if (m_aborted)
            return;
        const std::size_t composition = m_compositionTracks.at(outputTrack);
        for (SectionProcessingEntry& section : m_sections) {
            for (const SectionSourceProcessingEntry& entry : section.m_running) {
                if (entry.m_source->editClip(composition) &&
                    !entry.m_handler->sourceForTrack(composition)->endOfStream())
                    return;
            }
            for (auto pending = section.m_pending.begin(); pending != section.m_pending.end(); ++pending) {
                if (!pending->m_source->editClip(composition))
                    continue;
                section.m_running.push_back(startSourceSubChain(*pending));
                section.m_pending.erase(pending);
                return;
            }
        }

        while (const Vantrel::EditList::TimelineSection_ptr read = m_iterator->nextSection()) {
            SectionProcessingEntry& section = m_sections.emplace_back();
            bool started = false;
            for (const TimelineSectionSource_ptr& source : read->newSources()) {
                SectionSourcePendingEntry pending{
                    read->startPosition(), source,
                    std::make_shared<SampleSourceChainHandler>(m_name.c_str(), m_editListSession, source)};
                VANTREL_LOG_DEBUG(L"Source: " << describe(*source) << L".");
                for (const auto& [index, track] : m_openTracks) {
                    const std::size_t trackComposition = m_compositionTracks.at(index);
                    if (source->editClip(trackComposition))
                        track->push_back(pending.m_handler->sourceForTrack(trackComposition));
                }
                if (source->editClip(composition)) {
                    section.m_running.push_back(startSourceSubChain(pending));
                    started = true;
                } else {
                    section.m_pending.push_back(std::move(pending));
                }
            }
            if (started)
                return;
        }
    }

    SectionSourceProcessingEntry startSourceSubChain(const SectionSourcePendingEntry& pending)
    {
        VANTREL_LOG_INFO(L"EditListSourceProcessor starts internal chain for timeline section source: "
                         << describe(*pending.m_source) << L".");
        m_editListSession.getContainer().sourceSessionManager().setCompositionPosition(pending.m_startPosition);

        std::size_t running = 0;
        for (const SectionProcessingEntry& section : m_sections)
            running += section.m_running.size();
        if (running >= m_threadPool->maxThreadsCount())
            m_threadPool->setMaxThreadsCount(running + 1);

        auto job = std::make_shared<SubChainRunJob>(*this, pending.m_handler);
        pending.m_handler->setMemoryProfileMode(m_memoryProfileMode);
        pending.m_handler->setEventNotifier(std::make_shared<DelegatingEventNotifier>(),
                                            m_hangDetectionInterval.load().count(),
                                            std::numeric_limits<Core::Int64>::max());
        return {pending.m_source, pending.m_handler, m_threadPool->queueJob(std::move(job), 0)};
    }

    /// Whether the entry has finished. A failure, and an abort that the processor did not ask for, are thrown when
    /// `rethrow` is set; otherwise a failed entry counts as running.
    bool checkSubChainState(const SectionSourceProcessingEntry& entry, bool rethrow)
    {
        switch (entry.m_future->state()) {
        case BackgroundJobState::FAILED:
            VANTREL_LOG_ERROR(
                L"EditListSourceProcessor has a failure inside internal chain for timeline section source: "
                << describe(*entry.m_source) << L". Processor state: " << stateDescription() << L".");
            if (rethrow) {
                const std::exception_ptr first = innerFailure();
                std::rethrow_exception(first ? first : entry.m_future->error());
            }
            return false;
        case BackgroundJobState::SUCCEEDED:
            VANTREL_LOG_INFO(L"EditListSourceProcessor has successfully finished internal chain for timeline section "
                             L"source: "
                             << describe(*entry.m_source) << L".");
            return true;
        case BackgroundJobState::ABORTED:
            if (!m_aborted) {
                KIV_THROW(InvalidState,
                          L"EditListSourceProcessor has internal chain aborted for timeline section source: "
                              << describe(*entry.m_source) << L". Processor state: " << stateDescription() << L".");
            }
            VANTREL_LOG_INFO(L"EditListSourceProcessor has internal chain aborted for timeline section source: "
                             << describe(*entry.m_source) << L". Processor state: " << stateDescription() << L".");
            return true;
        default: return false;
        }
    }

    /// Waits for the inner chains of a track whose every stream has ended, and throws the failure of one that failed.
    /// Such a chain needs nothing more of this processor, so the wait cannot hold it up. Not under the mutex, which a
    /// chain takes as it fails.
    void awaitChainsThatHaveEnded(std::size_t outputTrack)
    {
        const std::size_t composition = m_compositionTracks.at(outputTrack);
        for (const SectionProcessingEntry& section : m_sections) {
            for (const SectionSourceProcessingEntry& entry : section.m_running) {
                if (!entry.m_source->editClip(composition) || !hasEndedEveryStream(entry))
                    continue;
                entry.m_future->wait(-1);
                checkSubChainState(entry, true);
            }
        }
    }

    bool hasEndedEveryStream(const SectionSourceProcessingEntry& entry) const
    {
        for (const auto& [index, composition] : m_compositionTracks) {
            if (!entry.m_source->editClip(composition))
                continue;
            const DataIO::ElementUnitSource_ptr source = entry.m_handler->sourceForTrack(composition);
            if (source && !source->endOfStream())
                return false;
        }
        return true;
    }

    void waitForRunningJobs(bool rethrow)
    {
        for (SectionProcessingEntry& section : m_sections) {
            for (SectionSourceProcessingEntry& entry : section.m_running) {
                entry.m_future->wait(-1);
                checkSubChainState(entry, rethrow);
            }
        }
    }

    void closeOutputTrackSinks()
    {
        VANTREL_LOG_INFO(L"EditListSourceProcessor is about to close all tracks.");
        for (const auto& [index, sink] : m_sinks) {
            if (sink->closed())
                continue;
            VANTREL_LOG_INFO(L"EditListSourceProcessor closing track index '"
                             << index << L"'. Processed edit units for this track: " << m_processedEditUnits.load()
                             << L".");
            sink->close();
        }
    }

    std::mutex m_mutex;
    const std::wstring m_name;
    const Vantrel::EditList::EditListMediaSession& m_editListSession;
    AssetInfo_ptr m_outputAssetInfo;
    std::atomic<std::chrono::milliseconds> m_hangDetectionInterval{defaultHangDetectionInterval};
    ChainProcessing::MemoryProfileMode m_memoryProfileMode =
        ChainProcessing::MEMORY_PROFILE_DEFAULT; ///< Under the mutex.
    std::map<std::size_t, DataIO::ElementUnitSink_ptr> m_sinks;
    std::map<std::size_t, std::shared_ptr<DataIO::MultiElementUnitSource>> m_openTracks;
    std::map<std::size_t, std::size_t> m_compositionTracks;
    std::unique_ptr<Vantrel::EditList::EditListInfoIterator> m_iterator;
    std::unique_ptr<Utilities::Thread::ThreadPool> m_threadPool;
    std::vector<SectionProcessingEntry> m_sections;
    std::uint64_t m_processedSections = 0;
    std::atomic<std::uint64_t> m_processedEditUnits = 0;
    std::atomic<bool> m_aborted = false;
    std::atomic<bool> m_abortedByInnerChain = false;
    std::atomic<bool> m_stopRequested = false;
    /// Those below on the processor's thread alone.
    bool m_stopFixed = false;
    std::map<std::size_t, std::uint64_t> m_deliveredUnits;
    Rational32 m_frameRate;                                   ///< The composition's.
    std::set<std::size_t> m_countsSamples;                    ///< Sound tracks handed on in runs.
    std::map<std::size_t, std::uint64_t> m_sampleBlockAligns; ///< Of the sound tracks whose edit units are samples.
    std::map<std::size_t, std::uint64_t> m_unitsAtStop;
    std::mutex m_failureMutex;
    std::exception_ptr m_innerFailure;
};

EditListSourceProcessor::EditListSourceProcessor(const wchar_t* name, const MediaSessionInternal& session)
    : CompleteSourcePushProcessor(session), VantrelObjectHelper(name ? name : L""),
      m_impl(std::make_unique<Impl>(name, session))
{
}

EditListSourceProcessor::~EditListSourceProcessor() = default;

AssetInfo_const_ptr EditListSourceProcessor::outputAssetInfo() const
{
    return m_impl->m_outputAssetInfo;
}

void EditListSourceProcessor::setOverrides(PresetsAndOverrides::SourceOverrides_const_ptr overrides)
{
    if (overrides != nullptr)
        KIV_THROW(OperationNotAllowed, L"EditListSourceProcessor doesn't support SourceOverrides.");
}

void EditListSourceProcessor::setHangDetectionInterval(std::chrono::milliseconds interval)
{
    m_impl->m_hangDetectionInterval = interval;
}

void EditListSourceProcessor::setMemoryProfileMode(ChainProcessing::MemoryProfileMode mode)
{
    m_impl->setMemoryProfileMode(mode);
}

bool EditListSourceProcessor::nextIteration()
{
    return m_impl->nextIteration();
}

bool EditListSourceProcessor::attemptToAbort()
{
    Impl& impl = *m_impl;
    const std::lock_guard lock(impl.m_mutex);
    VANTREL_LOG_INFO(L"EditListSourceProcessor attempt to abort was triggered. Processor state: "
                     << impl.stateDescription() << L".");
    impl.abort();
    return true;
}

bool EditListSourceProcessor::attemptToStopBetweenEditUnits()
{
    VANTREL_LOG_INFO(L"EditListSourceProcessor is asked to stop between edit units.");
    m_impl->m_stopRequested = true;
    return true;
}

std::uint64_t EditListSourceProcessor::processedEditUnitsCount()
{
    return m_impl->m_processedEditUnits;
}

void EditListSourceProcessor::registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink)
{
    m_impl->checkTrackIndex(trackIndex);
    m_impl->m_sinks[trackIndex] = std::move(sink);
}

DataIO::ElementUnitSink_ptr EditListSourceProcessor::outputTrackSink(std::size_t trackIndex)
{
    m_impl->checkTrackIndex(trackIndex);
    const auto found = m_impl->m_sinks.find(trackIndex);
    return found == m_impl->m_sinks.end() ? nullptr : found->second;
}

std::size_t EditListSourceProcessor::trackCount() const
{
    return m_impl->m_outputAssetInfo->m_tracks.size();
}

EssenceTrackInfo_const_ptr EditListSourceProcessor::trackInfo(std::size_t trackIndex) const
{
    m_impl->checkTrackIndex(trackIndex);
    return m_impl->m_outputAssetInfo->m_tracks[trackIndex];
}

std::wstring EditListSourceProcessor::fileOfTrack(std::size_t trackIndex) const
{
    const auto composition = m_impl->m_compositionTracks.find(trackIndex);
    const Vantrel::EditList::EditListInfo_ptr editList = m_impl->m_editListSession.getContainer().editListInfo();
    if (composition == m_impl->m_compositionTracks.end() || !editList || composition->second >= editList->tracksCount())
        return {};
    const Vantrel::EditList::EditTrack_const_ptr track = editList->track(composition->second);
    std::set<std::wstring> files;
    for (std::size_t clipIndex = 0; clipIndex < track->clipsCount(); ++clipIndex) {
        const Vantrel::EditList::EditClip_const_ptr clip = track->clip(clipIndex);
        if (clip->isFiller())
            continue;
        const EssenceTrackInfo_const_ptr played = clip->sourceEssenceTrack();
        files.insert(played ? played->m_mediaFile : std::wstring());
    }
    return files.size() == 1 ? *files.begin() : std::wstring();
}

} // namespace Vantrel::Processors::EditList
