// A host that links the library alone, and no logging library of its own: it rewraps the OP1a file of its first
// argument into the OP1a file of its second, and exits 0 where the job completed, or 1 with the library's message.
// With --performance-logs first, it turns the performance logs on for the owner "bare" before the job.

#include <Vantrel/Exceptions.h>
#include <Vantrel/IEventNotifier.h>
#include <Vantrel/IOFactory.h>
#include <Vantrel/IWarning.h>
#include <Vantrel/Library.h>
#include <Vantrel/PerformanceLogger.h>

#include <iostream>
#include <string>

namespace {

struct Notifier : Vantrel::IEventNotifier {
    void onProgress(const Vantrel::IProgress&, Vantrel::Core::Int64) override {}
    void onWarning(const Vantrel::IWarning& warning) override
    {
        std::wcerr << L"warning: " << warning.asString() << L"\n";
    }
    void onStateUpdate(const Vantrel::ProcessingState&) override {}
    void onMediaAssetLocationChanged(const Vantrel::FileBasedAsset&) override {}
};

} // namespace

int main(int argc, char** argv)
{
    const bool performanceLogs = argc == 4 && std::string(argv[1]) == "--performance-logs";
    if (argc != 3 && !performanceLogs) {
        std::cerr << "usage: bare_host [--performance-logs] INPUT OUTPUT\n";
        return 2;
    }
    const char* const inputPath = argv[argc - 2];
    const char* const targetPath = argv[argc - 1];
    using enum Vantrel::AssetKind;
    const auto wide = [](const std::string& text) { return std::wstring(text.begin(), text.end()); };
    bool completed = false;
    try {
        Vantrel::initialize();
        if (performanceLogs) {
            Vantrel::Utilities::PerformanceLogger::getInstance().setOwnerName(L"bare");
            Vantrel::Utilities::PerformanceLogger::getInstance().setActive(true);
        }
        Vantrel::JobDefinition job;
        Vantrel::FileBasedAsset& input = job.setupFileBasedInput();
        input.assetKind(SINGLE_ITEM_MXF_MEDIA_ASSET);
        input.pushBackMediaFilePath(wide(inputPath).c_str());
        Vantrel::FileBasedAsset& target =
            job.setupFileBasedTarget({L"Example Co",
                                      L"Bare host",
                                      L"1",
                                      {1, 0, 0, 0, Vantrel::ProductVersion::RELEASE_RELEASED},
                                      L"6f1c2a52-93d7-4b0e-8a64-1e5d7c30b9f2"});
        target.assetKind(SINGLE_ITEM_MXF_MEDIA_ASSET);
        target.pushBackMediaFilePath(wide(targetPath).c_str());

        Vantrel::IOFactory& factory = Vantrel::IOFactory::getInstance();
        const Vantrel::MediaSession_ptr session = factory.createMediaSession(job);
        const Vantrel::ChainManager_ptr manager = factory.createChainManager(*session, L"job");
        Notifier notifier;
        manager->setEventNotifier(&notifier, 10'000, 1'000);
        completed = manager->run() == Vantrel::ChainProcessing::ChainManager::CONVERSION_COMPLETED;
        if (!completed)
            std::cerr << "error: the job did not complete\n";
    } catch (const Vantrel::Exceptions::BaseException& failure) {
        std::wcerr << L"error: " << failure.message() << L"\n";
    }
    Vantrel::uninitialize();
    return completed ? 0 : 1;
}
