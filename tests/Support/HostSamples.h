#pragma once

#include <Vantrel/ISampleBasedOutputAsset.h>
#include <Vantrel/ISampleBasedPushInputAsset.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Samples that a host takes from a job and gives to one, through the public interface alone.

namespace TestSupport {

/// The bytes of a unit's buffers, one after the other.
std::string bytesOf(const Vantrel::DataIO::QVElementUnit& unit);

/// A host that reads what a job gives it: it takes every track's source, in the listener's first call or before the job
/// when it describes the tracks itself, and reads each on a thread of its own, to the end.
class PullingHost final : public Vantrel::IMediaAssetDescriptionListener {
public:
    ~PullingHost() override { join(); }

    void onMediaAssetDescriptionUpdated(const unsigned char* data, std::size_t size) override;
    void startReading();
    void join();

    Vantrel::ISampleBasedPullOutputAsset* asset = nullptr;
    std::string description;
    std::vector<std::thread> readers;
    std::vector<std::vector<Vantrel::DataIO::QVElementUnit>> units;
    std::atomic<int> ended = 0;
};

/// What a job over `path` hands to a pulling host.
std::shared_ptr<PullingHost> pullAll(const std::string& path);

/// The host writes each track on a thread of its own, from unit `from` on, and closes its sink at the end.
std::vector<std::thread> pushAll(Vantrel::ISampleBasedPushInputAsset& input,
                                 const std::vector<std::vector<Vantrel::DataIO::QVElementUnit>>& units,
                                 std::size_t from = 0);

/// Writes the first `count` units of each track, each on a thread of its own, and leaves the sinks open. The job must
/// be able to take them before it has more.
void pushFirst(Vantrel::ISampleBasedPushInputAsset& input,
               const std::vector<std::vector<Vantrel::DataIO::QVElementUnit>>& units, std::size_t count);

} // namespace TestSupport
