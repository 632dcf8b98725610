#include "Sample/SampleBasedPushInputAsset.h"

#include "DataIO/IdealPPASize.h"
#include "DataIO/Interop.h"
#include "DataIO/PushPullAdapter.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"

#include <atomic>
#include <vector>

namespace Vantrel::Sample {

namespace {

/// The sink that the host writes one track into. A unit that the host writes after it closed the sink would be lost
/// without a word, so it is refused; once the job has ended the track, for a failure or a stop that its result tells
/// of, later units are dropped.
class HostTrackSink final : public DataIO::IQVSink {
public:
    HostTrackSink(DataIO::IQVSink_ptr queue, std::size_t track) : m_queue(std::move(queue)), m_track(track) {}

    bool closed() const override { return m_queue->closed(); }

    void close() override
    {
        m_closedByHost = true;
        m_queue->close();
    }

    void writeUnit(DataIO::QVElementUnit elementUnit) override
    {
        if (m_closedByHost) {
            KIV_THROW(OperationNotAllowed, L"The host closed the sink of track "
                                               << m_track << L" and then wrote a unit into it: a closed sink takes no "
                                               << L"more units, so this one is not taken.");
        }
        m_queue->writeUnit(std::move(elementUnit));
    }

private:
    const DataIO::IQVSink_ptr m_queue;
    const std::size_t m_track;
    std::atomic<bool> m_closedByHost = false;
};

} // namespace

struct SampleBasedPushInputAsset::Impl {
    std::vector<DataIO::IQVSink_ptr> m_sinks;
    /// The same queues as behind the sinks: closing a sink alone does not free a writer that waits for room.
    std::vector<DataIO::PushPullAdapter_ptr> m_adapters;
};

SampleBasedPushInputAsset::SampleBasedPushInputAsset(const unsigned char* mediaAssetDescription, std::size_t size)
    : m_impl(std::make_unique<Impl>())
{
    VANTREL_LOG_INFO(L"Creating SampleBasedPushInputAsset for the MediaAssetDescription:");
    setAssetInfo(describe(mediaAssetDescription, size));
    createTrackQueues();
}

SampleBasedPushInputAsset::SampleBasedPushInputAsset(IUnknown* aafFile) : m_impl(std::make_unique<Impl>())
{
    VANTREL_LOG_INFO(L"Creating IAAFFile based SampleBasedPushInputAsset.");
    setAssetInfo(describe(aafFile));
    createTrackQueues();
}

SampleBasedPushInputAsset::~SampleBasedPushInputAsset() = default;

void SampleBasedPushInputAsset::createTrackQueues()
{
    const AssetInfo& description = *assetInfo();
    for (std::size_t index = 0; index < description.m_tracks.size(); ++index) {
        auto adapter =
            std::make_shared<DataIO::PushPullAdapter>(DataIO::idealPPASize(*description.m_tracks[index]), -1);
        m_impl->m_sinks.push_back(
            Core::makeShared<HostTrackSink>(DataIO::adapt_sink(DataIO::ElementUnitSink_ptr(adapter)), index));
        m_impl->m_adapters.push_back(adapter);
        setTrackSource(index, adapter);
    }
}

DataIO::IQVSink_ptr SampleBasedPushInputAsset::trackSink(std::size_t trackIndex) const
{
    if (trackIndex >= m_impl->m_sinks.size())
        KIV_THROW(IndexOutOfBounds, L"Requested trackIndex doesn't match the number of tracks provided in the "
                                    L"MediaAssetDescription XML. There is no track "
                                        << trackIndex << L" to push: the media-asset description " << L"gives "
                                        << m_impl->m_sinks.size() << L" tracks, counted from 0.");
    return m_impl->m_sinks[trackIndex];
}

std::size_t SampleBasedPushInputAsset::trackSinkCount() const
{
    return m_impl->m_sinks.size();
}

void SampleBasedPushInputAsset::close()
{
    VANTREL_LOG_INFO(L"SampleBasedPushInputAsset received 'close' signal. Closing input sinks.");
    // The queues themselves, as the host has not closed the sinks.
    for (const DataIO::PushPullAdapter_ptr& adapter : m_impl->m_adapters)
        adapter->close();
    // An aborted queue is closed too and keeps what it holds for the reader, but no write waits on it any more.
    for (const DataIO::PushPullAdapter_ptr& adapter : m_impl->m_adapters)
        adapter->abort();
}

} // namespace Vantrel::Sample
