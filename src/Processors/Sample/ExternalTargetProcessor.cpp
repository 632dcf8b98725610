/*
 * Ends a chain in the host's hands: units pulled from the registered sources are written into the
 * sinks of the host's output asset. Construction pairs each target track with a sink, by essence
 * kind if the asset already has a description, and otherwise by offering it the target's own. Each
 * iteration then moves at most one unit a track, letting tracks with pre-charge go first, and the
 * sinks are closed at the end or after an abort. Around a refresh, breakIteration closes and
 * empties the host's queues, refresh stores the new descriptions, and finishRefresh reopens the
 * queues and tells the host.
 */
#include "Processors/Sample/ExternalTargetProcessor.h"

#include "DataIO/PushPullAdapter.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/EssenceTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/AssetInfo.h"
#include "Sample/SampleBasedPullOutputAsset.h"
#include "Sample/SampleBasedPushOutputAsset.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <vector>

namespace Vantrel::Processors::Sample {

using Vantrel::Sample::SampleBasedOutputAsset;

namespace {

/// Keeps the count of writes into the host that have not returned, also when one throws.
class WriteInProgress {
public:
    explicit WriteInProgress(std::atomic<std::int32_t>& count) : m_count(count) { ++m_count; }
    ~WriteInProgress() { --m_count; }
    WriteInProgress(const WriteInProgress&) = delete;
    WriteInProgress& operator=(const WriteInProgress&) = delete;

private:
    std::atomic<std::int32_t>& m_count;
};

void tellListener(const SampleBasedOutputAsset& asset, const AssetInfo& assetInfo)
{
    if (const IMediaAssetDescriptionListener_ptr listener = asset.sinkConfigurationListener()) {
        // The XML is held by a local of this function, so a listener cannot count on the pointer
        // once its call has returned.
        const DataIO::QVBufferHolder description = AssetInfoHandler::mediaAssetDescriptionXML(assetInfo);
        listener->onMediaAssetDescriptionUpdated(description.ptr(), description.size());
    }
}

} // namespace

class ExternalTargetProcessor::Impl {
public:
    // The state of one target track; its position in m_infos is the track's index, which may
    // differ from sinkIndex.
    struct SourceProcessingInfo {
        DataIO::ElementUnitSource_ptr source;
        std::size_t sinkIndex = 0;
        // Units that the track still has to deliver ahead of the others. It counts down with each
        // unit written, and a refresh sets it anew.
        std::uint64_t preChargeFrames = 0;
    };

    Impl(AssetInfo_const_ptr assetInfo, const SampleBasedOutputAsset& outputAsset)
        : m_infos(assetInfo->m_tracks.size()), m_targetAssetInfo(std::move(assetInfo)), m_outputAsset(outputAsset)
    {
        // A description that the host has set is binding and the tracks are fitted to it. Without
        // one, the asset takes over the target's. Both ways fill in sinkIndex, which takeSinks
        // needs.
        if (const AssetInfo_const_ptr hostTracks = outputAsset.assetInfo())
            mapToHostTracks(*hostTracks);
        else
            offerTargetTracks();
        takeSinks();
        m_resultingAsset = createResultingAsset();
    }

    void mapToHostTracks(const AssetInfo& hostTracks)
    {
        // Ordered by host index, so the search below finds the lowest free track of a kind. Target
        // tracks picture, sound, sound against host tracks sound, sound, picture get the sinks 2,
        // 0 and 1.
        std::map<std::size_t, TrackInfo::TrackType> unused;
        for (std::size_t index = 0; index < hostTracks.m_tracks.size(); ++index)
            unused.emplace(index, hostTracks.m_tracks[index]->m_trackType);

        for (std::size_t track = 0; track < m_infos.size(); ++track) {
            const TrackInfo::TrackType kind = m_targetAssetInfo->m_tracks[track]->m_trackType;
            const auto host = std::ranges::find_if(unused, [&](const auto& entry) { return entry.second == kind; });
            KIV_ENFORCE(host != unused.end(), InvalidStructure,
                        L"Failed to map incoming track info to a in-file track of the same essence kind.");
            m_infos[track].sinkIndex = host->first;
            // A host track serves one target track: without the erase, two sound tracks would both
            // be written into the first sound sink. Host tracks left over at the end are not
            // refused here.
            unused.erase(host);
        }
    }

    void offerTargetTracks()
    {
        // The asset has the description before its listener hears of it, and the sinks are counted
        // only after both, in takeSinks, so a host can set them up from within the notification.
        m_outputAsset.setAssetInfo(m_targetAssetInfo);
        tellListener(m_outputAsset, *m_targetAssetInfo);
        for (std::size_t track = 0; track < m_infos.size(); ++track)
            m_infos[track].sinkIndex = track;
    }

    void takeSinks()
    {
        const std::size_t sinkCount = m_outputAsset.trackSinkCount();
        if (sinkCount != m_infos.size()) {
            KIV_THROW(InvalidElementLength, L"Number of sources (" << m_infos.size() << L") doesn't match "
                                                                   << L"the number of configured sinks (" << sinkCount
                                                                   << L").");
        }
        for (std::size_t track = 0; track < m_infos.size(); ++track) {
            SourceProcessingInfo& info = m_infos[track];
            // Called for its check alone: a missing sink fails the construction instead of the
            // first write. The sink is not kept, as it is looked up again for each use.
            sinkOf(info);
            info.preChargeFrames = EssenceTrackInfoHandler::framePreChargeInFrames(*m_targetAssetInfo->m_tracks[track]);
        }
    }

    /// Asked of the asset each time: a host may map other sinks when it is told of a refresh.
    DataIO::ElementUnitSink_ptr sinkOf(const SourceProcessingInfo& info) const
    {
        DataIO::ElementUnitSink_ptr sink = m_outputAsset.trackSink(info.sinkIndex);
        KIV_ENFORCE(sink != nullptr, InvalidElement,
                    L"The sample-based output has no sink for its track " << info.sinkIndex << L".");
        return sink;
    }

    Core::SharedPtr<SampleBasedOutputAsset> createResultingAsset() const
    {
        // The result is a new asset built on the target's description, not the host's own object.
        // An output that is not a push output gets a pull asset.
        if (dynamic_cast<const Vantrel::Sample::SampleBasedPushOutputAsset*>(&m_outputAsset))
            return Core::makeShared<Vantrel::Sample::SampleBasedPushOutputAsset>(m_targetAssetInfo);
        return Core::makeShared<Vantrel::Sample::SampleBasedPullOutputAsset>(m_targetAssetInfo);
    }

    void checkTrackIndex(std::size_t trackIndex) const
    {
        KIV_ENFORCE(trackIndex < m_infos.size(), IndexOutOfBounds,
                    L"trackIndex is larger than the available tracks in this Processor input.");
    }

    void write(SourceProcessingInfo& info, DataIO::ElementUnit&& unit)
    {
        const DataIO::ElementUnitSink_ptr sink = sinkOf(info);
        // Counted only from here, after the sink has been found, so that isHangExternal reports
        // time spent in the sink's write and not in the lookup. The destructor takes the count
        // back on return and on an exception alike.
        const WriteInProgress writing(m_writesInProgress);
        sink->write(std::move(unit));
    }

    void closeOutput() const
    {
        for (const SourceProcessingInfo& info : m_infos) {
            // Sinks that are closed already are passed over, so closing the output again does no
            // harm.
            if (const DataIO::ElementUnitSink_ptr sink = sinkOf(info); !sink->closed())
                sink->close();
        }
    }

    /// The host's queues of a pull output.
    template <class Action>
    void forEachAdapter(const Action& action) const
    {
        for (const SourceProcessingInfo& info : m_infos) {
            // Sinks of other types are skipped, so for an output without such queues the action
            // never runs.
            if (auto* adapter = dynamic_cast<DataIO::PushPullAdapter*>(sinkOf(info).get()))
                action(*adapter);
        }
    }

    /// One unit of each track that may advance; false once every track has ended.
    /// Whether more is to come. `wrote` tells whether any track had a unit.
    bool iterate(bool& wrote)
    {
        // Settled once for the whole round. With pre-charges of 2 and 0, rounds one and two write
        // only the first track, and the second track starts in round three, although the first
        // one's count reaches 0 during round two. A source that has ended no longer counts, as a
        // track that ends short of its pre-charge would otherwise hold back the others for good.
        const bool preCharging = std::ranges::any_of(m_infos, [](const SourceProcessingInfo& info) {
            return info.preChargeFrames > 0 && !info.source->endOfStream();
        });

        bool allEnded = true;
        for (SourceProcessingInfo& info : m_infos) {
            if (info.source->endOfStream())
                continue;
            if (!preCharging || info.preChargeFrames > 0) {
                std::optional<DataIO::ElementUnit> unit = info.source->read();
                // A missing or empty unit is not written and uses up no pre-charge; unless its
                // source has ended, the track is asked again in a later round.
                if (unit && !unit->empty()) {
                    write(info, std::move(*unit));
                    wrote = true;
                    if (info.preChargeFrames > 0)
                        --info.preChargeFrames;
                }
            }
            // Asked again after the read, which may have brought the source to its end. A track
            // held back by pre-charge is asked as well, so that the iterations go on while it has
            // units to come.
            allEnded = allEnded && info.source->endOfStream();
        }
        return !allEnded;
    }

    // Must stay declared before m_targetAssetInfo: members are initialized in this order, and the
    // constructor takes the track count from the pointer that it then moves into the next member.
    std::vector<SourceProcessingInfo> m_infos;
    const AssetInfo_const_ptr m_targetAssetInfo;
    // Null until the first refresh. From then on it is a full copy of the target's description
    // with the refreshed tracks replaced, and trackInfo answers from it.
    AssetInfo_ptr m_refreshedAssetInfo;
    Core::SharedPtr<SampleBasedOutputAsset> m_resultingAsset;
    const SampleBasedOutputAsset& m_outputAsset;
    // The atomics are shared between the target's thread and the controller's.
    std::atomic<bool> m_aborted = false;
    std::atomic<std::uint64_t> m_processedEditUnits = 0;
    std::atomic<std::int32_t> m_writesInProgress = 0;
    // Needs no atomic, as only nextIteration uses it.
    bool m_sourcesChecked = false;
};

ExternalTargetProcessor::ExternalTargetProcessor(const MediaSessionInternal& session, std::wstring name,
                                                 AssetInfo_const_ptr assetInfo,
                                                 const SampleBasedOutputAsset& outputAsset)
    : PullTargetProcessor(session), VantrelObjectHelper(std::move(name)),
      m_impl(std::make_unique<Impl>(std::move(assetInfo), outputAsset))
{
}

ExternalTargetProcessor::~ExternalTargetProcessor() = default;

IMediaAsset_ptr ExternalTargetProcessor::resultingAsset() const
{
    return m_impl->m_resultingAsset;
}

bool ExternalTargetProcessor::isHangExternal() const
{
    return m_impl->m_writesInProgress > 0;
}

void ExternalTargetProcessor::logBufferStates() const
{
    m_impl->m_outputAsset.logBufferStates();
}

void ExternalTargetProcessor::activateConstraints(const ContainerConstraints&)
{
    KIV_THROW(NotImplemented, L"setConstraints not implemented in the ExternalTargetProcessor.");
}

bool ExternalTargetProcessor::nextIteration()
{
    Impl& impl = *m_impl;
    // Looked at before the sources are checked, so a job that is aborted before its first
    // iteration ends quietly even if a source was never registered.
    if (impl.m_aborted) {
        impl.closeOutput();
        return false;
    }
    if (!std::exchange(impl.m_sourcesChecked, true)) {
        for (std::size_t track = 0; track < impl.m_infos.size(); ++track) {
            KIV_ENFORCE(impl.m_infos[track].source != nullptr, InvalidState,
                        L"No source is registered for track " << track << L" of the ExternalTargetProcessor.");
        }
    }

    // The round that finds every source ended delivers nothing, and is no edit unit.
    bool wrote = false;
    // With no tracks there is nothing to iterate, and the first call closes the output and ends.
    const bool more = !impl.m_infos.empty() && impl.iterate(wrote);
    // Counts rounds, not units: a round that writes a unit to each of three tracks adds 1.
    if (wrote)
        ++impl.m_processedEditUnits;
    if (!more)
        impl.closeOutput();
    return more;
}

bool ExternalTargetProcessor::attemptToAbort()
{
    // The flag is raised before the asset is aborted, so that the iteration after a write cut
    // short by the abort finds it set and closes the output.
    m_impl->m_aborted.exchange(true);
    m_impl->m_outputAsset.abort();
    return true;
}

std::uint64_t ExternalTargetProcessor::processedEditUnitsCount()
{
    return m_impl->m_processedEditUnits;
}

void ExternalTargetProcessor::breakIteration()
{
    m_impl->forEachAdapter([](DataIO::PushPullAdapter& adapter) {
        // The queues stay closed and empty from here until finishRefresh opens them again.
        adapter.close();
        adapter.clear();
    });
}

void ExternalTargetProcessor::refresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr newTrackInfo)
{
    Impl& impl = *m_impl;
    impl.checkTrackIndex(trackIndex);
    // Copied once and then changed track by track, so that the refreshes of several tracks add up
    // and finishRefresh can tell the host of them in one description.
    if (!impl.m_refreshedAssetInfo)
        impl.m_refreshedAssetInfo = impl.m_targetAssetInfo->clone();
    impl.m_refreshedAssetInfo->m_tracks[trackIndex] = newTrackInfo->clone();
    // The pre-charge starts over with the new description, whatever was left of the old count.
    impl.m_infos[trackIndex].preChargeFrames = EssenceTrackInfoHandler::framePreChargeInFrames(*newTrackInfo);
}

void ExternalTargetProcessor::finishRefresh()
{
    Impl& impl = *m_impl;
    // Reopened before the host hears of it: a host that reads again when it is told must not find the stream
    // still ended, which it could not tell from the real end. Nothing is written meanwhile, as the chain is paused.
    impl.forEachAdapter([](DataIO::PushPullAdapter& adapter) {
        adapter.clear();
        adapter.reopen();
    });
    if (impl.m_refreshedAssetInfo)
        tellListener(impl.m_outputAsset, *impl.m_refreshedAssetInfo);
}

void ExternalTargetProcessor::registerInputTrackSource(std::size_t trackIndex, DataIO::ElementUnitSource_ptr source)
{
    m_impl->checkTrackIndex(trackIndex);
    // Replaces an earlier source. Null is not refused here, but the first iteration throws if a
    // track still has none.
    m_impl->m_infos[trackIndex].source = std::move(source);
}

DataIO::ElementUnitSource_ptr ExternalTargetProcessor::inputTrackSource(std::size_t trackIndex)
{
    m_impl->checkTrackIndex(trackIndex);
    return m_impl->m_infos[trackIndex].source;
}

std::size_t ExternalTargetProcessor::trackCount() const
{
    return m_impl->m_infos.size();
}

EssenceTrackInfo_const_ptr ExternalTargetProcessor::trackInfo(std::size_t trackIndex) const
{
    m_impl->checkTrackIndex(trackIndex);
    const AssetInfo& tracks = m_impl->m_refreshedAssetInfo ? *m_impl->m_refreshedAssetInfo : *m_impl->m_targetAssetInfo;
    return tracks.m_tracks[trackIndex];
}

} // namespace Vantrel::Processors::Sample
