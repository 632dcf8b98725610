#include "Processors/Sample/ExternalSourceProcessor.h"

#include "DataIO/ElementUnitSink.h"
#include "Kiv/Assert.h"
#include "Model/AssetInfo.h"
#include "Sample/SampleBasedInputAsset.h"

#include <atomic>
#include <map>

namespace Vantrel::Processors::Sample {

namespace {

/// One track: where the host's units come from, and where they go.
struct TrackSampleForwarder {
    DataIO::ElementUnitSink_ptr m_sink;
    DataIO::ElementUnitSource_ptr m_source;

    void closeSink() const
    {
        if (!m_sink->closed())
            m_sink->close();
    }

    enum class Pass { Forwarded, Pending, Ended };

    Pass forward() const
    {
        if (m_source->endOfStream()) {
            closeSink();
            return Pass::Ended;
        }
        std::optional<DataIO::ElementUnit> unit = m_source->read();
        const bool ended = (!unit || unit->size() == 0) && m_source->endOfStream();
        if (ended) {
            closeSink();
            return Pass::Ended;
        }
        // A source with nothing for now is not at its end; it is asked again in the next pass.
        if (!unit)
            return Pass::Pending;
        m_sink->write(std::move(*unit));
        return Pass::Forwarded;
    }
};

} // namespace

class ExternalSourceProcessor::Impl {
public:
    explicit Impl(Vantrel::Sample::SampleBasedInputAsset& inputAsset) : m_inputAsset(inputAsset)
    {
        const AssetInfo_ptr input = inputAsset.assetInfo();
        KIV_ENFORCE(input != nullptr, OperationNotAllowed,
                    L"ExternalSourceProcessor cannot be constructed with a null AssetInfo.");
        m_assetInfo = input->clone();
        for (const EssenceTrackInfo_ptr& track : m_assetInfo->m_tracks) {
            if (!track->m_framePreCharge)
                track->m_framePreCharge = Rational64(0, 1);
        }
    }

    void checkTrackIndex(std::size_t trackIndex) const
    {
        KIV_ENFORCE(trackIndex < m_assetInfo->m_tracks.size(), IndexOutOfBounds,
                    L"TrackIndex was bigger than tracks count.");
    }

    Vantrel::Sample::SampleBasedInputAsset& m_inputAsset;
    AssetInfo_ptr m_assetInfo;
    bool m_initialized = false;
    std::atomic<bool> m_aborted = false;
    std::atomic<std::uint64_t> m_processedEditUnits = 0;
    std::map<std::size_t, TrackSampleForwarder> m_forwarders;
};

ExternalSourceProcessor::ExternalSourceProcessor(const MediaSessionInternal& session, std::wstring name,
                                                 Vantrel::Sample::SampleBasedInputAsset& inputAsset)
    : CompleteSourcePushProcessor(session), VantrelObjectHelper(std::move(name)),
      m_impl(std::make_unique<Impl>(inputAsset))
{
}

ExternalSourceProcessor::~ExternalSourceProcessor() = default;

AssetInfo_const_ptr ExternalSourceProcessor::outputAssetInfo() const
{
    return m_impl->m_assetInfo;
}

void ExternalSourceProcessor::setOverrides(PresetsAndOverrides::SourceOverrides_const_ptr overrides)
{
    KIV_ENFORCE(overrides == nullptr, OperationNotAllowed, L"ExternalSourceProcessor doesn't support SourceOverrides.");
}

void ExternalSourceProcessor::forceDetectBoundedEditUnitSize(const BoundsDetectionRules&)
{
    KIV_THROW(OperationNotAllowed,
              L"ExternalSourceProcessor doesn't support the ForceDetectBoundedEditUnitSize option.");
}

bool ExternalSourceProcessor::nextIteration()
{
    Impl& impl = *m_impl;
    if (impl.m_aborted) {
        for (const auto& [index, forwarder] : impl.m_forwarders)
            forwarder.closeSink();
        return false;
    }

    impl.m_initialized = true;
    bool forwarded = false;
    bool pending = false;
    for (const auto& [index, forwarder] : impl.m_forwarders) {
        const TrackSampleForwarder::Pass pass = forwarder.forward();
        forwarded |= pass == TrackSampleForwarder::Pass::Forwarded;
        pending |= pass == TrackSampleForwarder::Pass::Pending;
    }
    if (forwarded)
        ++impl.m_processedEditUnits;
    return forwarded || pending;
}

bool ExternalSourceProcessor::attemptToAbort()
{
    m_impl->m_aborted.exchange(true);
    m_impl->m_inputAsset.close();
    return true;
}

std::uint64_t ExternalSourceProcessor::processedEditUnitsCount()
{
    return m_impl->m_processedEditUnits;
}

void ExternalSourceProcessor::registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink)
{
    Impl& impl = *m_impl;
    KIV_ENFORCE(!impl.m_initialized, InvalidState,
                L"ExternalSourceProcessor is already initialized. Adding output sinks is not allowed at this point.");
    KIV_ENFORCE(!impl.m_forwarders.contains(trackIndex), InvalidState,
                L"Track for given index was already assigned to an output sink.");
    KIV_ENFORCE(sink != nullptr, InvalidState, L"Attempting to register a nullptr sink in ExternalSourceProcessor.");
    impl.checkTrackIndex(trackIndex);
    impl.m_forwarders.emplace(trackIndex,
                              TrackSampleForwarder{std::move(sink), impl.m_inputAsset.trackSource(trackIndex)});
}

DataIO::ElementUnitSink_ptr ExternalSourceProcessor::outputTrackSink(std::size_t trackIndex)
{
    const auto found = m_impl->m_forwarders.find(trackIndex);
    return found == m_impl->m_forwarders.end() ? nullptr : found->second.m_sink;
}

std::size_t ExternalSourceProcessor::trackCount() const
{
    return m_impl->m_assetInfo->m_tracks.size();
}

EssenceTrackInfo_const_ptr ExternalSourceProcessor::trackInfo(std::size_t trackIndex) const
{
    m_impl->checkTrackIndex(trackIndex);
    return m_impl->m_assetInfo->m_tracks[trackIndex];
}

} // namespace Vantrel::Processors::Sample
