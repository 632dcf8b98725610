/*
 * Moves sample units between a test and a job, with a thread for each track so that one that
 * blocks does not hold up the others. `pullAll` runs a job and collects its units by track in a
 * `PullingHost`. `pushAll` and `pushFirst` write lists of that same shape into the sinks of an
 * input asset.
 */
#include "tests/Support/HostSamples.h"

#include "tests/Support/HostJob.h"

namespace TestSupport {

using Vantrel::DataIO::QVElementUnit;

std::string bytesOf(const QVElementUnit& unit)
{
    std::string bytes;
    for (const Vantrel::DataIO::QVBufferHolder& buffer : unit.m_buffers)
        bytes.append(reinterpret_cast<const char*>(buffer.ptr()), buffer.size());
    return bytes;
}

// Each call replaces the description, but only the first starts the readers, and none does if the
// host has started them itself. `asset` must be set before the job can call this.
void PullingHost::onMediaAssetDescriptionUpdated(const unsigned char* data, std::size_t size)
{
    description.assign(reinterpret_cast<const char*>(data), size);
    if (readers.empty())
        startReading();
}

void PullingHost::startReading()
{
    // The outer list gets its full size before a thread starts, as each reader appends to its own
    // element without a lock and a later resize could move them.
    units.resize(asset->trackCount());
    for (std::size_t track = 0; track < units.size(); ++track) {
        readers.emplace_back([this, source = asset->trackSource(track), track] {
            while (const Vantrel::Core::Optional<QVElementUnit> unit = source->readUnit())
                units[track].push_back(*unit);
            ended += source->endOfStream();
        });
    }
}

void PullingHost::join()
{
    for (std::thread& reader : readers) {
        // The destructor joins again after an explicit call, and joining a finished `std::thread`
        // twice would throw.
        if (reader.joinable())
            reader.join();
    }
}

std::shared_ptr<PullingHost> pullAll(const std::string& path)
{
    HostJob job(path);
    auto host = std::make_shared<PullingHost>();
    const auto listener = Vantrel::Core::SharedPtr<PullingHost>(host.get(), false);
    host->asset = &job.job.setupSampleBasedPullTarget(listener);
    job.complete();
    // The job may complete before the readers have stored their last units, so `units` is complete
    // only after this.
    host->join();
    return host;
}

// The threads refer to `units` without copying it, so it must outlive them, and the caller must
// join them. A `from` past a track's end writes nothing and just closes the sink.
std::vector<std::thread> pushAll(Vantrel::ISampleBasedPushInputAsset& input,
                                 const std::vector<std::vector<QVElementUnit>>& units, std::size_t from)
{
    std::vector<std::thread> writers;
    for (std::size_t track = 0; track < units.size(); ++track) {
        writers.emplace_back([sink = input.trackSink(track), &units = units[track], from] {
            for (std::size_t unit = from; unit < units.size(); ++unit)
                sink->writeUnit(units[unit]);
            sink->close();
        });
    }
    return writers;
}

// A track with fewer than `count` units gives what it has: of 3 units with a count of 5, it writes
// 3. `pushAll` with `from` equal to `count` carries on from there.
void pushFirst(Vantrel::ISampleBasedPushInputAsset& input, const std::vector<std::vector<QVElementUnit>>& units,
               std::size_t count)
{
    // The tracks side by side, as a sink blocks while its queue is full and the job takes the tracks in step.
    std::vector<std::thread> writers;
    for (std::size_t track = 0; track < units.size(); ++track) {
        writers.emplace_back([sink = input.trackSink(track), &units = units[track], count] {
            for (std::size_t unit = 0; unit < count && unit < units.size(); ++unit)
                sink->writeUnit(units[unit]);
        });
    }
    for (std::thread& writer : writers)
        writer.join();
}

} // namespace TestSupport
