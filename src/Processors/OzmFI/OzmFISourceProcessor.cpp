/*
 * Pulls compressed access units out of an Ozm|FI container handler and pushes them to the sinks
 * registered for the output tracks. Output tracks that share a container track number share one
 * mapper, so that track is read once and its bytes go to all of their sinks. The first iteration
 * builds the mappers and leaves the bytes it has read in their buffers; the second iteration
 * completes and writes them, so nothing is read twice. Reading runs in parallel tasks, while
 * writing and counting happen on the calling thread after it has waited for them. A forward-only
 * state value decides which calls are allowed: overrides before the preload, sinks between the
 * preload and the next iteration.
 */
#include "Processors/OzmFI/OzmFISourceProcessor.h"

#include "Core/TimeUtils.h"
#include "DataIO/ElementUnitSink.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"
#include "Kiv/Log.h"
#include "Kiv/Threading/AsyncWrapper.h"
#include "Model/AssetInfo.h"
#include "Model/PictureTrackInfo.h"
#include "OzmFI/OzmFIAUDescriptionReader.h"
#include "OzmFI/OzmFIAssetInfoExtractor.h"
#include "OzmFI/OzmFIReadingObjectsContainer.h"
#include "PresetsAndOverrides/Parameters.h"
#include "Utilities/Config.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/UzoCreate.h"
#include "Utilities/UzoUtils.h"

#include <Vantrel/Features.h>
#include <Vantrel/JobDefinition.h>

#include <atomic>
#include <map>
#include <vector>

namespace Vantrel::Processors::OzmFI {

using MXF::SDK::Templates::Rational64;
using Utilities::uzoErrorSuffix;
using Vantrel::OzmFI::OzmFIAUDescriptionReader;
using Vantrel::OzmFI::OzmFIMultiRequestAUDescriptionReader;

namespace {

using FetchResult = OzmFIAUDescriptionReader::Result;

/// Reads one container track for the output tracks that it feeds.
struct Mapper {
    // Default-constructed by the resize in `initialize`, then replaced with a reader bound to one
    // track and one time range.
    OzmFIMultiRequestAUDescriptionReader reader;
    /// The access unit being put together; keeps its capacity.
    std::vector<std::uint8_t> buffer;
    /// Ascending.
    std::vector<std::size_t> trackIndexes;

    /// One description more, appended to the buffer, or a response without one.
    FetchResult fetch()
    {
        // In milliseconds: 30 × 60 × 1000 = 1'800'000.
        constexpr Vantrel::OzmFI::OzmFIAsyncQueuePuller::ms_timeout_t thirtyMinutes = 1'800'000;
        auto timeout = thirtyMinutes;
        FetchResult result = reader.readEx(timeout);
        // Having neither a description nor a response is how a timeout shows up; a response alone
        // is a valid result and passes on.
        if (result.first.isNull() && !result.second)
            KIV_THROW(InvalidElement, L"Reading Ozm|FI track timed out 30 minutes");
        // Tested before the early return below, since a filler response without a description
        // would otherwise pass as an ordinary one.
        if (Utilities::uzoTryCast<Pelk::IFillerResponse>(result.second.inArg(), L"IFillerResponse"))
            KIV_THROW(NotImplemented, L"Filler responses aren't supported yet");
        // The buffer stays as it was, so the loop in `fetchAccessUnit` asks again while the reader
        // is readable.
        if (result.first.isNull())
            return result;

        UzoPtr<Pelk::IBuffer> bytes;
        if (const UzoResult code = result.first->GetSegmentedBuffer(bytes.outArg()); code < 0)
            KIV_THROW(InvalidState, L"Call to `result.first -> GetSegmentedBuffer (_result.outArg ())` failed"
                                        << uzoErrorSuffix(code));
        const std::uint8_t* data = bytes->GetData();
        // Appends instead of replacing, because one access unit may arrive in several
        // descriptions.
        buffer.insert(buffer.end(), data, data + bytes->GetSize());
        return result;
    }

    /// Fetches until the buffer holds a whole access unit, or the track has ended. A reader that is not readable any
    /// more has delivered its track's last unit.
    void fetchAccessUnit()
    {
        // An empty buffer forces a first fetch; after that only an unfinished unit does. For a
        // unit in three descriptions the loop runs three times, or twice if the preload has
        // already fetched the first. If the buffer is still empty afterwards, the track has ended,
        // which is what `nextIteration` tests.
        while ((buffer.empty() || reader.withinAccessUnit()) && reader.isReadable())
            fetch();
    }
};

/// What grouping the output tracks by container track gives; lives only while the processor initialises.
struct Info {
    // Positions in the output's track list, ascending because they are added in loop order; moved
    // into the mapper at the end of the preload.
    std::vector<std::size_t> trackIndexes;
    // The range to read, in seconds on the clip's timeline, with the fillers already taken off.
    Rational64 start{0, 1};
    Rational64 end{0, 1};
    Kiv::Threading::AsyncWrapper<FetchResult> firstFetch;
};

// Looks a track up by its position in the container, whereas `trackByNumber` uses the track
// number, which several positions may share.
UzoPtr<Pelk::ITrack> trackAt(Pelk::IContainerBase& container, std::uint32_t index)
{
    UzoPtr<Pelk::ITrack> track;
    if (const UzoResult result = container.GetTrackAt(index, track.outArg()); result < 0)
        KIV_THROW(InvalidElement, L"Failed to get track at index " << index << uzoErrorSuffix(result));
    // Covers a call that reports success but gives no track. The bare result code is turned into a
    // regular exception by the outer `nextIteration`.
    if (!track)
        throw UzoResult{UzoResult_NullPointer};
    return track;
}

UzoPtr<Pelk::ITrack> trackByNumber(Pelk::IContainerBase& container, std::uint32_t number)
{
    UzoPtr<Pelk::ITrack> track;
    if (const UzoResult result = container.GetTrack(number, track.outArg()); result < 0)
        KIV_THROW(InvalidElement, L"Failed to get track by number " << number << uzoErrorSuffix(result));
    if (!track)
        throw UzoResult{UzoResult_NullPointer};
    return track;
}

} // namespace

// Holds all the mutable state. The outer class checks the state before it touches the members, so
// the methods here rely on being called in the right order.
class OzmFISourceProcessor::Impl {
public:
    // Moves only forward. Sinks can be registered only in the middle state, because `cleanMappers`
    // then drops the readers that have none.
    enum State : std::int32_t {
        NON_INITIALIZED = 0,
        INITIALIZED_BUT_MAPPERS_NOT_CLEANED = 1,
        INITIALIZED_AND_MAPPERS_CLEANED = 2,
    };

    Impl(const MediaSessionInternal& session, AssetInfo_const_ptr sourceAssetInfo)
        : m_session(session), m_sourceAssetInfo(std::move(sourceAssetInfo))
    {
        KIV_ENFORCE(m_sourceAssetInfo != nullptr, InvalidValue, L"Null source asset info is not expected.");
    }

    void initialize()
    {
        VANTREL_LOG_DEBUG(L"Initializing OzmFISourceProcessor...");
        // The pointer form of the cast gives null for another kind of session, so the check below
        // can report it clearly.
        auto* container = dynamic_cast<Vantrel::OzmFI::OzmFIReadingObjectsContainer*>(&m_session.getContainer());
        KIV_ENFORCE(container != nullptr, InvalidState, L"OzmFISourceProcessor requires an Ozm|FI media session.");
        const UzoPtr<Pelk::IContainerBase> handler = container->queryInputContainerHandler();
        KIV_ENFORCE(handler != nullptr, InvalidFormat, L"Failed to query Ozm|FI ContainerHandler.");

        Vantrel::OzmFI::OzmFIAssetInfoExtractor::validateCompatibility(*m_sourceAssetInfo, *handler);
        // The source description is shared and const, so the cut and the overrides are applied to
        // a copy.
        AssetInfo_ptr output = m_sourceAssetInfo->clone();
        // The pre-charge comes from the first access unit that the handler gives for the cut, below.
        constexpr bool skipFramePreCharge = true;
        const Core::TimeRange timeRange =
            AssetInfoHandler::adjustTemporalProperties(*output, m_session, skipFramePreCharge);
        if (m_overrides)
            AssetInfoHandler::applySourceOverrides(*output, *m_overrides, m_session.jobDefinition().cutInfo().get());

        // One empty slot per output track; a slot that stays null means that nobody wants that
        // track.
        std::vector<DataIO::ElementUnitSink_ptr> sinks(output->m_tracks.size());
        // Before the map, whose first fetches write to the mappers: a failure joins them before the mappers go.
        std::vector<Mapper> mappers;
        std::map<std::uint32_t, Info> infos;
        // Groups output tracks by container track number. If positions 0, 1 and 2 have the numbers
        // 5, 7 and 7, the map becomes 5 → {0} and 7 → {1, 2}, and two mappers are made.
        for (std::size_t i = 0; i < output->m_tracks.size(); ++i) {
            const UzoPtr<Pelk::ITrack> track = trackAt(*handler, static_cast<std::uint32_t>(i));
            Info& info = infos[track->TrackNumber()];
            // Only the first output track of a group sets the range. With a cut from 10 s lasting
            // 20 s, a pre-filler of 2 s and a post-filler of 1 s, it runs from 12 s to 29 s.
            if (info.trackIndexes.empty()) {
                const EssenceTrackInfo& described = *output->m_tracks[i];
                info.start = timeRange.start() + described.m_preFillerLength;
                info.end = timeRange.start() + timeRange.length() - described.m_postFillerLength;
            }
            info.trackIndexes.push_back(i);
        }

        // Sized once before the tasks start, since they keep references to the elements and a
        // later reallocation would leave those dangling.
        mappers.resize(infos.size());
        std::size_t k = 0;
        // The map iterates in ascending track number, so this loop and the next pair the same
        // mapper with the same entry through `k`.
        for (auto& [number, info] : infos) {
            Mapper& mapper = mappers[k++];
            mapper.reader = OzmFIMultiRequestAUDescriptionReader(handler, trackByNumber(*handler, number), false,
                                                                 info.start, info.end);
            info.firstFetch = Kiv::Threading::AsyncWrapper<FetchResult>([&mapper] {
                // An empty range asks nothing: the track has ended before it began.
                return mapper.reader.isReadable() ? mapper.fetch() : FetchResult{};
            });
        }

        // A second loop, so that all first reads are under way before the first wait.
        k = 0;
        for (auto& [number, info] : infos) {
            Mapper& mapper = mappers[k++];
            const FetchResult first = info.firstFetch.get();
            const auto response = Utilities::uzoTryCast<Pelk::ISampleResponse>(
                OzmFIAUDescriptionReader::response(first).inArg(), L"ISampleResponse");
            // The distance from the requested start back to where the handler really begins. A
            // start of 12 s with a sequence start of 11.5 s gives 0.5 s; without a sample
            // response, as for an empty range, it is 0.
            const Rational64 preCharge =
                response ? info.start - Utilities::convertUzoRational(response->GetSequenceStart()) : Rational64(0, 1);
            for (const std::size_t index : info.trackIndexes)
                output->m_tracks[index]->m_framePreCharge = preCharge;
            mapper.trackIndexes = std::move(info.trackIndexes);
        }
        // Needs the pre-charge set in the loop above, and runs before any member is assigned, so a
        // refused cut leaves the processor not preloaded.
        checkPreChargeLimit(*output, timeRange);

        m_outputAssetInfo = std::move(output);
        m_timeRange = timeRange;
        m_outputSinks = std::move(sinks);
        m_mappers = std::move(mappers);
        // Set after the other members, as the outer class takes this state to mean that they are
        // filled in.
        m_state = INITIALIZED_BUT_MAPPERS_NOT_CLEANED;
        VANTREL_LOG_DEBUG(L"OzmFISourceProcessor is initialized.");
    }

    /// A cut into long-GOP pictures may need more pre-charge than the settings allow.
    static void checkPreChargeLimit(const AssetInfo& output, const Core::TimeRange& timeRange)
    {
        const Rational64& start = timeRange.start();
        // A cut that starts at or before zero is exempt from the limit.
        const bool atTimelineStart = start == Rational64(0, 1) || start.numerator() < 0;
        if (atTimelineStart || Utilities::isFeatureActive(Utilities::Features::KX_CUTTER))
            return;
        // Only the first picture track is checked.
        const PictureTrackInfo_const_ptr pictureTrack = AssetInfoHandler::pictureTrack(output, 0);
        if (!pictureTrack || !PictureTrackInfoHandler::isAVCLongGOP(*pictureTrack))
            return;
        const std::int32_t maxAllowedPrecharge = Utilities::Config::instance().maxAllowedCutPrecharge();
        // A setting of zero or less turns the limit off.
        if (maxAllowedPrecharge <= 0)
            return;
        KIV_ENFORCE(pictureTrack->m_framePreCharge.has_value(), InvalidValue,
                    L"Frame precharge was not set in picture track");
        // The limit counts edit units, while the pre-charge is in seconds: 0.5 s at 24 units per
        // second is 12, which passes a limit of 12 and fails one of 11.
        KIV_ENFORCE(
            Core::convertSecondsToUnits(*pictureTrack->m_framePreCharge, pictureTrack->m_editRate) <=
                maxAllowedPrecharge,
            OperationNotAllowed,
            L"Computed pre-charge required for the cut point exceeds the maximum allowed configured precharge.");
    }

    // Drops the mappers that feed no sink, along with their buffered first bytes, so that their
    // tracks are not read further. If none is left, the iteration that called this writes nothing
    // and returns false.
    void cleanMappers()
    {
        std::vector<Mapper> kept;
        for (Mapper& mapper : m_mappers) {
            // One sink is enough to keep a mapper; its output tracks without a sink are skipped
            // when writing.
            const bool hasSink = std::any_of(mapper.trackIndexes.begin(), mapper.trackIndexes.end(),
                                             [this](std::size_t index) { return m_outputSinks[index] != nullptr; });
            if (hasSink)
                kept.push_back(std::move(mapper));
        }
        m_mappers = std::move(kept);
        m_state = INITIALIZED_AND_MAPPERS_CLEANED;
    }

    // Does nothing for a missing or already closed sink, so a track's task and `closeAllSinks` may
    // both call it for the same index.
    void closeOutputSink(std::size_t index)
    {
        const DataIO::ElementUnitSink_ptr& sink = m_outputSinks[index];
        if (!sink || sink->closed())
            return;
        VANTREL_LOG_INFO(L"OzmFISourceProcessor closing sink for track at index "
                         << index << L". Processed edit units: " << m_processedEditUnits << L".");
        sink->close();
    }

    void closeAllSinks()
    {
        for (std::size_t i = 0; i < m_outputSinks.size(); ++i)
            closeOutputSink(i);
    }

    // Returns true while there is more to do. The first call only preloads, which gives the host
    // the chance to register sinks before any data is written.
    bool nextIteration()
    {
        // Checked only on entry, so an iteration that is already running finishes its writes.
        if (m_abortRequested)
            return false;
        if (m_state == NON_INITIALIZED) {
            initialize();
            return true;
        }
        if (m_state == INITIALIZED_BUT_MAPPERS_NOT_CLEANED)
            cleanMappers();

        std::vector<Kiv::Threading::AsyncWrapper<void>> tasks;
        tasks.reserve(m_mappers.size());
        // A task touches only its own mapper and that mapper's output indexes, and an output index
        // belongs to one mapper.
        for (Mapper& mapper : m_mappers) {
            tasks.emplace_back([this, &mapper] {
                mapper.fetchAccessUnit();
                // Only a track whose last unit has been written ends here, so that no unit meets a closed sink.
                if (mapper.buffer.empty()) {
                    for (const std::size_t index : mapper.trackIndexes)
                        closeOutputSink(index);
                }
            });
        }

        // 0 means no mapper had a unit, 1 that units were written but no reader among them can go
        // on, 2 that at least one can. If A delivers its last unit while B has more, the status
        // goes from 1 to 2 and stays there.
        int status = 0;
        for (std::size_t m = 0; m < m_mappers.size(); ++m) {
            // Waits for the task before this thread looks at the buffer that the task fills.
            tasks[m].get();
            Mapper& mapper = m_mappers[m];
            // The track has ended, and its own task has already closed its sinks.
            if (mapper.buffer.empty())
                continue;
            for (const std::size_t index : mapper.trackIndexes) {
                if (const DataIO::ElementUnitSink_ptr& sink = m_outputSinks[index]) {
                    // A new slice for each sink, because the write moves it away while the buffer
                    // is still needed for the next one.
                    auto slice = Vantrel::OzmFI::createSlice(mapper.buffer.data(), mapper.buffer.size());
                    sink->write(DataIO::ElementUnit(std::move(*slice)));
                }
            }
            // An empty buffer is what makes the next `fetchAccessUnit` read on; without this the
            // same unit would be written again.
            mapper.buffer.clear();
            if (status < 2)
                status = mapper.reader.isReadable() ? 2 : 1;
        }
        // Counts iterations, not tracks: three tracks written in one pass add 1. The tasks read
        // this value for the log, so it changes only after all of them have been waited for.
        if (status > 0)
            ++m_processedEditUnits;
        return status == 2;
    }

    // Held by reference and used in the preload.
    const MediaSessionInternal& m_session;
    const AssetInfo_const_ptr m_sourceAssetInfo;
    // May be null, in which case no overrides are applied.
    PresetsAndOverrides::SourceOverrides_const_ptr m_overrides;
    // Null until the preload has succeeded.
    AssetInfo_ptr m_outputAssetInfo;
    Core::TimeRange m_timeRange = Core::TimeRange::wholeTimeline();
    // Indexed by output track, not by mapper.
    std::vector<DataIO::ElementUnitSink_ptr> m_outputSinks;
    std::vector<Mapper> m_mappers;
    std::uint64_t m_processedEditUnits = 0;
    State m_state = NON_INITIALIZED;
    // Atomic because the abort request may come from another thread than the one that iterates.
    std::atomic<bool> m_abortRequested = false;
};

OzmFISourceProcessor::OzmFISourceProcessor(const wchar_t* name, const MediaSessionInternal& session,
                                           AssetInfo_const_ptr sourceAssetInfo)
    : CompleteSourcePushProcessor(session), VantrelObjectHelper(name),
      m_impl(std::make_unique<Impl>(session, std::move(sourceAssetInfo)))
{
}

// Defined here, where `Impl` is complete, as the `unique_ptr` needs that to delete it.
OzmFISourceProcessor::~OzmFISourceProcessor() = default;

PushOutput& OzmFISourceProcessor::pushOutput()
{
    KIV_ENFORCE(this->isPreloaded(), InvalidState, L"OzmFISourceProcessor has not been preloaded yet.");
    return *this;
}

void OzmFISourceProcessor::setOverrides(PresetsAndOverrides::SourceOverrides_const_ptr overrides)
{
    // Overrides are read only during the preload, so later ones would have no effect.
    KIV_ENFORCE(m_impl->m_state == Impl::NON_INITIALIZED, InvalidState,
                L"OzmFISourceProcessor is already preloaded, so cannot set overrides.");
    m_impl->m_overrides = std::move(overrides);
}

void OzmFISourceProcessor::forceDetectBoundedEditUnitSize(const BoundsDetectionRules&)
{
    KIV_THROW(NotImplemented, L"OzmFISourceProcessor::forceDetectBoundedEditUnitSize is not supported yet");
}

AssetInfo_const_ptr OzmFISourceProcessor::outputAssetInfo() const
{
    KIV_ENFORCE(m_impl->m_state != Impl::NON_INITIALIZED, InvalidState,
                L"OzmFISourceProcessor is required to be preloaded in order to access output asset info.");
    return m_impl->m_outputAssetInfo;
}

bool OzmFISourceProcessor::nextIteration()
{
    bool goOn = false;
    try {
        // Anything thrown inside, including bare `UzoResult` values, leaves as a normalised
        // exception.
        goOn = m_impl->nextIteration();
    } catch (...) {
        Kiv::Exceptions::normalizeAndRethrowCurrentException();
    }
    // Reached at the end of the data or after an abort. Tracks that delivered their last unit in
    // this very iteration still have open sinks, since their tasks saw a full buffer. Before the
    // preload there are no sinks, and this does nothing.
    if (!goOn)
        m_impl->closeAllSinks();
    return goOn;
}

bool OzmFISourceProcessor::attemptToAbort()
{
    // Only sets the flag and does not wait. Nothing resets it, so every later iteration returns
    // false.
    m_impl->m_abortRequested = true;
    return true;
}

std::uint64_t OzmFISourceProcessor::processedEditUnitsCount()
{
    return m_impl->m_processedEditUnits;
}

bool OzmFISourceProcessor::isPreloaded() const
{
    return m_impl->m_state != Impl::NON_INITIALIZED;
}

void OzmFISourceProcessor::registerOutputTrackSink(std::size_t index, DataIO::ElementUnitSink_ptr sink)
{
    // Later registration is refused because the mapper of a track without a sink may already be
    // gone.
    KIV_ENFORCE(m_impl->m_state == Impl::INITIALIZED_BUT_MAPPERS_NOT_CLEANED, InvalidState,
                L"OzmFISourceProcessor is required to be preloaded and its readers are expected to be not yet "
                L"created in order to set output track sinks.");
    KIV_ENFORCE(index < m_impl->m_outputSinks.size(), IndexOutOfBounds, L"Invalid track index passed");
    // Replaces an earlier sink for the same track; a null one leaves the track without output.
    m_impl->m_outputSinks[index] = std::move(sink);
}

DataIO::ElementUnitSink_ptr OzmFISourceProcessor::outputTrackSink(std::size_t index)
{
    KIV_ENFORCE(m_impl->m_state != Impl::NON_INITIALIZED, InvalidState,
                L"OzmFISourceProcessor is required to be preloaded in order to access output track sinks.");
    KIV_ENFORCE(index < m_impl->m_outputSinks.size(), IndexOutOfBounds, L"Invalid track index passed");
    // Null if no sink was registered for the track.
    return m_impl->m_outputSinks[index];
}

std::size_t OzmFISourceProcessor::trackCount() const
{
    KIV_ENFORCE(m_impl->m_state != Impl::NON_INITIALIZED, InvalidState,
                L"OzmFISourceProcessor is required to be preloaded in order to access output asset info.");
    return m_impl->m_outputAssetInfo->m_tracks.size();
}

EssenceTrackInfo_const_ptr OzmFISourceProcessor::trackInfo(std::size_t index) const
{
    KIV_ENFORCE(m_impl->m_state != Impl::NON_INITIALIZED, InvalidState,
                L"OzmFISourceProcessor is required to be preloaded in order to access output asset info.");
    KIV_ENFORCE(index < trackCount(), IndexOutOfBounds, L"Invalid track index passed");
    return m_impl->m_outputAssetInfo->m_tracks[index];
}

} // namespace Vantrel::Processors::OzmFI
