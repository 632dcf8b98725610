// Overwrites a stretch of an OP1a file in place with the essence of another file of the same kind.

#include "ConsoleHost.h"

#include <Vantrel/IOFactory.h>

#include <fstream>
#include <iostream>

using namespace Example;
using Vantrel::ChainProcessing::ChainManager;

namespace {

constexpr const char* usage =
    R"(usage: edit [--at START] [--overrides FILE] [--settings FILE] [--wait MS] [--verbose] INPUT TARGET

Writes the essence of INPUT over that of the OP1a file TARGET, from START seconds on (0 by default, or as 2 or
1001/500), and then renews TARGET's identity in its metadata. Both must hold the same tracks in the same coding, and
TARGET must be long enough. The FILE of "--overrides" is a SourceOverrides document whose values go into TARGET's
metadata.
)";

constexpr Vantrel::Core::Int64 progressIntervalMs = 100;

// START goes to parseSeconds as text and comes back as a fraction: without "--at" the text is "0",
// and "1001/500" stands for 2.002 seconds.
Vantrel::Core::Rational startOf(const CommandLine& commandLine)
{
    return parseSeconds(commandLine.value("--at", "0"));
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    // The empty braces make a default iterator, which marks the end of the stream, so the whole
    // file is read and an empty file gives an empty string.
    return {std::istreambuf_iterator<char>(file), {}};
}

ExitStatus edit(CommandLine commandLine)
{
    // Takes TARGET off the paths before they are counted: INPUT and TARGET leave one path, while
    // three paths leave two and end in a UsageError. This is why the command line is passed by
    // value.
    const std::string target = commandLine.takeOutput();
    if (commandLine.paths().size() != 1)
        throw UsageError("one INPUT is needed");
    const Library library(commandLine);

    Vantrel::JobDefinition job;
    commandLine.setUpInput(job);
    const Vantrel::UserProductInfo product(L"Vantrel", L"edit", L"edit",
                                           {1, 0, 0, 0, Vantrel::ProductVersion::RELEASE_RELEASED},
                                           L"3b0d7f6e-5a41-4c2e-9d18-7e2a64c1f0b5");
    Vantrel::IInFileEditTargetAsset& edited = job.setupInFileEditTarget(product);
    edited.assetKind(Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    edited.pushBackMediaFilePath(location(target).c_str());
    edited.setEditStartPosition(startOf(commandLine));
    if (commandLine.has("--overrides"))
        edited.setMetadataOverrides(readFile(commandLine.value("--overrides")).c_str());

    // Lives outside the block so that it can be read after the manager, the session and the
    // notifier are gone. They are destroyed in that order, so the notifier outlives the manager
    // that was given its address.
    ChainManager::ConversionResult outcome;
    {
        ConsoleNotifier notifier;
        Vantrel::IOFactory& factory = Vantrel::IOFactory::getInstance();
        const Vantrel::MediaSession_ptr session = factory.createMediaSession(job);
        const Vantrel::ChainManager_ptr manager = factory.createChainManager(*session, L"edit");
        manager->setEventNotifier(&notifier, commandLine.hangInterval(), progressIntervalMs);
        outcome = manager->run();
        notifier.clearBar();
    }
    if (outcome == ChainManager::CONVERSION_COMPLETED)
        return Completed;
    std::cerr << "stopped before the end\n";
    return Aborted;
}

} // namespace

int main(int argc, char** argv)
{
    // The command line is parsed inside the lambda, so that its exceptions reach reportFailures as
    // well.
    return reportFailures(usage, [&] {
        return edit(CommandLine(argc, argv, {"--at", "--overrides", "--settings", "--wait", "--verbose"}));
    });
}
