#include "Sample/SampleBasedPullOutputAsset.h"

#include "DataIO/IdealPPASize.h"
#include "DataIO/Interop.h"
#include "DataIO/PushPullAdapterManipulator.h"
#include "DataIO/PushPullAdapterPerfMonitor.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "Utilities/PerformanceLoggerImpl.h"

namespace Vantrel::Sample {

using DataIO::PushPullAdapter;
using DataIO::PushPullAdapter_ptr;

namespace {

constexpr std::size_t defaultReadAhead = 5;

/// The host's side of a track's queue. The queue's empty unit at its end becomes no unit, which tells a host that
/// reads without asking `endOfStream` that the stream is over.
class TrackPullSource final : public DataIO::ElementUnitSource {
public:
    explicit TrackPullSource(PushPullAdapter_ptr adapter) : m_adapter(std::move(adapter)) {}

    std::optional<DataIO::ElementUnit> read() override
    {
        std::optional<DataIO::ElementUnit> unit = m_adapter->read();
        if (unit && unit->empty() && m_adapter->endOfStream())
            return std::nullopt;
        return unit;
    }

    bool endOfStream() const override { return m_adapter->endOfStream(); }

private:
    const PushPullAdapter_ptr m_adapter;
};

} // namespace

struct SampleBasedPullOutputAsset::Impl {
    Impl() : m_manipulator(std::make_shared<DataIO::PushPullAdapterManipulator>())
    {
        using Utilities::PerformanceLoggerImpl;
        if (PerformanceLoggerImpl::getInstance().isActive()) {
            m_monitor = std::make_unique<DataIO::PushPullAdapterPerfMonitor>(0, m_manipulator,
                                                                             PerformanceLoggerImpl::TargetSampleLevel);
        }
    }

    std::vector<PushPullAdapter_ptr> adapters() const
    {
        const std::lock_guard lock(m_mutex);
        std::vector<PushPullAdapter_ptr> adapters;
        adapters.reserve(m_adapters.size());
        for (const auto& [index, adapter] : m_adapters)
            adapters.push_back(adapter);
        return adapters;
    }

    mutable std::mutex m_mutex;
    std::size_t m_maximumReadAhead = defaultReadAhead;
    std::map<std::size_t, DataIO::IQVSource_ptr> m_pullBuffers;
    std::map<std::size_t, PushPullAdapter_ptr> m_adapters;
    const std::shared_ptr<DataIO::PushPullAdapterManipulator> m_manipulator;
    std::unique_ptr<DataIO::PushPullAdapterPerfMonitor> m_monitor;
};

SampleBasedPullOutputAsset::SampleBasedPullOutputAsset(AssetInfo_const_ptr assetInfo)
    : SampleBasedOutputAsset(std::move(assetInfo)), m_impl(std::make_unique<Impl>())
{
}

SampleBasedPullOutputAsset::SampleBasedPullOutputAsset(const unsigned char* mediaAssetDescription, std::size_t size)
    : SampleBasedOutputAsset(mediaAssetDescription, size), m_impl(std::make_unique<Impl>())
{
}

SampleBasedPullOutputAsset::SampleBasedPullOutputAsset(IMediaAssetDescriptionListener_ptr listener)
    : SampleBasedOutputAsset(listener), m_impl(std::make_unique<Impl>())
{
}

SampleBasedPullOutputAsset::~SampleBasedPullOutputAsset() = default;

DataIO::IQVSource_ptr SampleBasedPullOutputAsset::trackSource(std::size_t trackIndex)
{
    const AssetInfo_const_ptr assetInfo = this->assetInfo();
    if (!assetInfo)
        KIV_THROW(InvalidState, L"Cannot retrieve track source from ISampleBasedPullOutputAsset in the current state. "
                                L"Please wait for the listener event to be called.");
    if (trackIndex >= assetInfo->m_tracks.size())
        KIV_THROW(IndexOutOfBounds, L"Trying to retrieve an ISampleBasedPullOutputAsset track source for an index "
                                    L"that doesn't exist. There is no track "
                                        << trackIndex << L" to pull: the target has " << assetInfo->m_tracks.size()
                                        << L" tracks, counted from 0.");

    std::unique_lock lock(m_impl->m_mutex);
    if (const auto found = m_impl->m_pullBuffers.find(trackIndex); found != m_impl->m_pullBuffers.end())
        return found->second;

    const EssenceTrackInfo& track = *assetInfo->m_tracks[trackIndex];
    auto adapter = std::make_shared<PushPullAdapter>(DataIO::idealPPASize(track, m_impl->m_maximumReadAhead),
                                                     static_cast<std::int32_t>(track.m_trackID));
    const DataIO::IQVSource_ptr source = DataIO::adapt_source(std::make_shared<TrackPullSource>(adapter));
    m_impl->m_pullBuffers[trackIndex] = source;
    m_impl->m_adapters[trackIndex] = adapter;
    lock.unlock();

    m_impl->m_manipulator->add(adapter);
    setTrackSink(trackIndex, adapter);
    return source;
}

void SampleBasedPullOutputAsset::setMaximumReadAhead(std::size_t unitsCount)
{
    if (unitsCount == 0)
        KIV_THROW(InvalidValue, L"Cannot set read ahead to '0'. A value of '1' or greater is required.");
    const std::lock_guard lock(m_impl->m_mutex);
    if (!m_impl->m_pullBuffers.empty())
        KIV_THROW(OperationNotAllowed,
                  L"Read ahead can only be changed before retrieving the pull sources. Set it before "
                  L"the first call of trackSource.");
    m_impl->m_maximumReadAhead = unitsCount;
}

std::size_t SampleBasedPullOutputAsset::maximumReadAhead() const
{
    const std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_maximumReadAhead;
}

void SampleBasedPullOutputAsset::abort() const
{
    for (const PushPullAdapter_ptr& adapter : m_impl->adapters()) {
        adapter->close();
        adapter->clear();
    }
}

void SampleBasedPullOutputAsset::logBufferStates() const
{
    std::wstring line = L"Push-pull adapters filling level for SampleBasedPullOutputAsset:";
    for (const DataIO::PushPullAdapterManipulator::FillLevelById& level :
         m_impl->m_manipulator->getPushPullAdapterFillLevel()) {
        line += KIV_TEXT(L" trackId: " << level.id << L" - " << level.fillLevel << L"% (" << level.unitCount
                                       << L" units - " << level.accessible << L" bytes);");
    }
    VANTREL_LOG_INFO(line);
}

} // namespace Vantrel::Sample
