/*
 * Points the tracks of a push output asset at sinks and records the mapped ones in `m_sinks`.
 * Mapping a track hands the adapted sink to the asset first and records it only after that. Muting
 * first gives the asset a sink that drops units, then closes the recorded one.
 */
#include "Processors/EditList/EditSampleSourceAdapter.h"

#include "DataIO/Interop.h"

#include <Vantrel/IQVSink.h>

#include <atomic>

namespace Vantrel::Processors::EditList {

namespace {

/// Takes whatever it is given and keeps nothing. An abort may close it while the target's thread asks.
class NullQVSink final : public DataIO::IQVSink {
public:
    bool closed() const override { return m_closed.load(std::memory_order_acquire); }
    void close() override { m_closed.store(true, std::memory_order_release); }
    void writeUnit(DataIO::QVElementUnit) override {}

private:
    std::atomic<bool> m_closed = false;
};

} // namespace

EditSampleSourceAdapter::EditSampleSourceAdapter(Core::SharedPtr<ISampleBasedPushOutputAsset> asset) : m_asset(asset) {}

EditSampleSourceAdapter::~EditSampleSourceAdapter() = default;

void EditSampleSourceAdapter::setTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink)
{
    m_asset->setTrackSink(trackIndex, DataIO::adapt_sink(sink));
    m_sinks[trackIndex] = std::move(sink);
}

void EditSampleSourceAdapter::muteTrack(std::size_t trackIndex)
{
    m_asset->setTrackSink(trackIndex, DataIO::IQVSink_ptr(new NullQVSink));
    const auto found = m_sinks.find(trackIndex);
    if (found == m_sinks.end())
        return;
    // Taken out of the map before it is closed, so the track no longer counts as mapped while
    // `close()` runs; this local pointer keeps the sink alive through the call.
    const DataIO::ElementUnitSink_ptr sink = std::move(found->second);
    m_sinks.erase(found);
    sink->close();
}

} // namespace Vantrel::Processors::EditList
