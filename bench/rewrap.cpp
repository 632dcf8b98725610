// Rewraps several OP1a files at once in one process, each job on a thread of its own: the benchmark compares this
// with as many processes, and reads the peak memory of one job in each memory profile.

#include "CommandLine.h"
#include "ConsoleHost.h"

#include <Vantrel/IOFactory.h>

#include <iostream>
#include <thread>
#include <vector>

using namespace Example;
using Vantrel::ChainProcessing::ChainManager;

namespace {

// Takes pairs of paths and turns each input into its output through the library, one thread for a
// pair, with all the threads started together. rewrapAll reads the options before it sets up the
// library, then gives each thread its pair, the shared settings and a slot of its own for the
// result. It looks at the slots once all the threads have ended, and the run succeeds only if
// every job completed.
constexpr const char* usage =
    R"(usage: rewrap [--memory default|reduced|minimal] [--direct-io on|off] [--to op1a|wave] [--settings FILE] INPUT OUTPUT [INPUT OUTPUT...]

Rewraps each INPUT into its OUTPUT, all at the same time, in one process. Direct I/O is off unless asked for. Into
wave, OUTPUT holds %d for the number of the channel.
)";

// Matches the whole name, in lower case. rewrapAll calls it before it sets up the library, so a
// wrong name ends the program before a job has started.
ChainManager::MemoryProfileMode profileOf(const std::string& name)
{
    if (name == "default")
        return ChainManager::MEMORY_PROFILE_DEFAULT;
    if (name == "reduced")
        return ChainManager::MEMORY_PROFILE_REDUCED;
    if (name == "minimal")
        return ChainManager::MEMORY_PROFILE_MINIMAL;
    throw UsageError("--memory takes default, reduced or minimal");
}

/// Does not overwrite: the benchmark removes the outputs between runs.
bool rewrap(const std::string& input, const std::string& output, Vantrel::AssetKind kind,
            ChainManager::MemoryProfileMode profile, bool directIO)
{
    const Vantrel::UserProductInfo product(L"Vantrel", L"rewrap", L"rewrap",
                                           {1, 0, 0, 0, Vantrel::ProductVersion::RELEASE_RELEASED},
                                           L"0d2e61a4-5b7c-4f38-9e01-6a4c2f9d8b17");
    Vantrel::JobDefinition job;
    Vantrel::FileBasedAsset& source = job.setupFileBasedInput();
    source.assetKind(Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    source.pushBackMediaFilePath(location(input).c_str());
    Vantrel::FileBasedAsset& target = job.setupFileBasedTarget(product);
    target.assetKind(kind);
    target.pushBackMediaFilePath(location(output).c_str());
    const auto policy = Vantrel::Core::makeShared<Vantrel::FileWritingPolicy>();
    policy->setUseDirectFileIO(directIO);
    target.setFileWritingPolicy(policy);

    Vantrel::IOFactory& factory = Vantrel::IOFactory::getInstance();
    const Vantrel::MediaSession_ptr session = factory.createMediaSession(job);
    const Vantrel::ChainManager_ptr manager = factory.createChainManager(*session, L"rewrap");
    manager->setMemoryProfileMode(profile);
    ConsoleNotifier notifier;
    manager->setEventNotifier(&notifier, 60'000, 1'000);
    // Blocks until the job has ended, which is why rewrapAll needs a thread for each pair.
    return manager->run() == ChainManager::CONVERSION_COMPLETED;
}

ExitStatus rewrapAll(const CommandLine& commandLine)
{
    const std::vector<std::string>& paths = commandLine.paths();
    // Three paths, say, leave an input without its output, so an odd number is refused before any
    // job starts.
    if (paths.empty() || paths.size() % 2 != 0)
        throw UsageError("give pairs of INPUT and OUTPUT");
    const ChainManager::MemoryProfileMode profile = profileOf(commandLine.value("--memory", "default"));
    const bool directIO = commandLine.value("--direct-io", "off") == "on";
    const std::string to = commandLine.value("--to", "op1a");
    if (to != "op1a" && to != "wave")
        throw UsageError("--to takes op1a or wave");
    const Vantrel::AssetKind kind =
        to == "wave" ? Vantrel::AssetKind::WAVE_MEDIA_ASSET : Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET;
    // Declared outside the block of the threads, so it outlives every job that runs on it.
    const Library library(commandLine);

    // Ints rather than bools: the bits of a std::vector<bool> share bytes, and threads that write
    // neighbouring ones would race. Zero stands until a job completes, so one that throws counts
    // as failed.
    std::vector<int> completed(paths.size() / 2, 0);
    {
        // The threads are joined where this block ends, so the loop below reads finished results.
        std::vector<std::jthread> jobs;
        for (std::size_t pair = 0; pair < completed.size(); ++pair)
            jobs.emplace_back([&, pair] {
                // Sits inside the thread because an exception that leaves a thread's function ends
                // the whole process. The Completed returned here says nothing of the job; its
                // result is in its slot.
                reportFailures(usage, [&] {
                    completed[pair] = rewrap(paths[2 * pair], paths[2 * pair + 1], kind, profile, directIO);
                    return Completed;
                });
            });
    }
    for (const int done : completed)
        if (!done)
            return Failed;
    return Completed;
}

} // namespace

int main(int argc, char** argv)
{
    return reportFailures(usage, [&] {
        return rewrapAll(CommandLine(argc, argv, {"--memory", "--direct-io", "--to", "--settings"}));
    });
}
