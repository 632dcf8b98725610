// Pulls the decoded pictures of a piece of media, as a player or an analyser would, and writes them one after the
// other into a file of raw frames.

#include "ConsoleHost.h"

#include <Vantrel/IOFactory.h>
#include <Vantrel/ISampleBasedOutputAsset.h>

#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

using namespace Example;
using Vantrel::ChainProcessing::ChainManager;

namespace {

constexpr const char* usage =
    R"(usage: pull [--from KIND] [--video LABEL] [--settings FILE] [--cut START:LENGTH|START:end] [--wait MS]
            INPUT... OUTPUT

KIND is op1a (the default), opatom, sequence or imf. INPUT is an OP1a file; for opatom, the clip's AAF and every one
of its atom files; for sequence, the composition's AAF and, if its clips are not where it says, a map of where they
lie; for imf, the package's composition and then its asset map. The pictures are decoded as LABEL, Uncompressed
unless given; with an empty LABEL they come as they are stored. OUTPUT receives the pictures of the first picture
track. START and LENGTH are seconds, as 2 or 1001/500; "end" as LENGTH runs to the end.
)";

/// Learns the tracks once the job has settled them, and reads each on a thread of its own: every track must be read,
/// or the job waits for the host.
class Puller final : public Vantrel::IMediaAssetDescriptionListener {
public:
    explicit Puller(const std::string& output) : m_output(output, std::ios::binary)
    {
        if (!m_output)
            throw std::runtime_error("cannot write " + output);
    }

    ~Puller() override { join(); }

    void onMediaAssetDescriptionUpdated(const unsigned char*, std::size_t) override
    {
        if (!m_readers.empty())
            return;
        for (std::size_t track = 0; track < asset->trackCount(); ++track)
            m_readers.push_back(startThread<std::thread>(
                "that reads a track", [this, source = asset->trackSource(track), track] { read(*source, track); }));
    }

    void join()
    {
        for (std::thread& reader : m_readers) {
            if (reader.joinable())
                reader.join();
        }
    }

    std::size_t frames() const { return m_frames; }

    Vantrel::ISampleBasedPullOutputAsset* asset = nullptr;

private:
    void read(Vantrel::DataIO::IQVSource& source, std::size_t track)
    {
        // The listener's first call comes before any unit, so the first picture track is known by now.
        const bool keep = track == 0;
        while (const auto unit = source.readUnit()) {
            if (!keep)
                continue;
            const std::lock_guard lock(m_mutex);
            for (const Vantrel::DataIO::QVBufferHolder& buffer : unit->m_buffers)
                m_output.write(reinterpret_cast<const char*>(buffer.ptr()),
                               static_cast<std::streamsize>(buffer.size()));
            ++m_frames;
        }
    }

    std::mutex m_mutex;
    std::ofstream m_output;
    std::size_t m_frames = 0;
    std::vector<std::thread> m_readers;
};

ExitStatus pull(CommandLine commandLine)
{
    const std::string output = commandLine.takeOutput();
    const Library library(commandLine);

    Vantrel::JobDefinition job;
    commandLine.setUpInput(job);
    job.setCutInfo(commandLine.cut());

    // Only the pictures are wanted, but a description of the host's own would convert every track to it; the
    // listener takes the job's tracks instead.
    Puller puller(output);
    Vantrel::ISampleBasedPullOutputAsset& target =
        job.setupSampleBasedPullTarget(Vantrel::Core::SharedPtr<Puller>(&puller, /*owns=*/false));
    target.videoTemplate(widen(commandLine.value("--video", "Uncompressed")).c_str());
    puller.asset = &target;

    ConsoleNotifier notifier;
    Vantrel::IOFactory& factory = Vantrel::IOFactory::getInstance();
    const Vantrel::MediaSession_ptr session = factory.createMediaSession(job);
    const Vantrel::ChainManager_ptr manager = factory.createChainManager(*session, L"pull");
    manager->setEventNotifier(&notifier, commandLine.hangInterval(), 100);
    const ChainManager::ConversionResult outcome = manager->run();

    // Every source has ended with the job, whatever its outcome.
    puller.join();
    notifier.clearBar();
    std::cout << puller.frames() << " pictures\n";
    return outcome == ChainManager::CONVERSION_COMPLETED ? Completed : Aborted;
}

} // namespace

int main(int argc, char** argv)
{
    return reportFailures(usage, [&] {
        return pull(CommandLine(argc, argv, {"--from", "--video", "--settings", "--cut", "--wait"}));
    });
}
