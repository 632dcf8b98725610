// A host that links the library alone, and no logging library of its own: it rewraps the OP1a file of its first
// argument into the OP1a file of its second, and exits 0 where the job completed, or 1 with the library's message.
// With --performance-logs first, it turns the performance logs on for the owner "bare" before the job. With
// --late-log first, it loads log4cplus only after the start, through a plug-in of its own that reads the library's
// log through log4cplus alone, and says after the job how many lines that reader had and how many earlier lines an
// appender that it then plugs is handed.

#include <Vantrel/Exceptions.h>
#include <Vantrel/IEventNotifier.h>
#include <Vantrel/IOFactory.h>
#include <Vantrel/IWarning.h>
#include <Vantrel/Library.h>
#include <Vantrel/PerformanceLogger.h>

#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include <dlfcn.h>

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

/// The plug-in that brings log4cplus, as a plug-in of a real host may.
class LateLogReader {
public:
    LateLogReader() : m_plugIn(dlopen(VANTREL_LATE_LOG_READER, RTLD_NOW | RTLD_LOCAL))
    {
        if (!m_plugIn)
            throw std::runtime_error(dlerror());
        reinterpret_cast<void (*)()>(symbol("lateLogAttachReader"))();
    }

    void report() const
    {
        long read = 0;
        long handedOn = 0;
        reinterpret_cast<void (*)(long*, long*)>(symbol("lateLogCount"))(&read, &handedOn);
        std::cout << "read " << read << ", handed on " << handedOn << "\n";
    }

private:
    void* symbol(const char* name) const
    {
        void* const found = dlsym(m_plugIn, name);
        if (!found)
            throw std::runtime_error(dlerror());
        return found;
    }

    // Never closed: log4cplus stays in the process until it exits.
    void* const m_plugIn;
};

} // namespace

int main(int argc, char** argv)
{
    const std::string option = argc == 4 ? argv[1] : "";
    const bool performanceLogs = option == "--performance-logs";
    const bool lateLog = option == "--late-log";
    if (argc != 3 && !performanceLogs && !lateLog) {
        std::cerr << "usage: bare_host [--performance-logs | --late-log] INPUT OUTPUT\n";
        return 2;
    }
    const char* const inputPath = argv[argc - 2];
    const char* const targetPath = argv[argc - 1];
    using enum Vantrel::AssetKind;
    const auto wide = [](const std::string& text) { return std::wstring(text.begin(), text.end()); };
    bool completed = false;
    std::optional<LateLogReader> lateReader;
    try {
        Vantrel::initialize();
        if (lateLog)
            lateReader.emplace();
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
        if (lateReader)
            lateReader->report();
    } catch (const Vantrel::Exceptions::BaseException& failure) {
        std::wcerr << L"error: " << failure.message() << L"\n";
    } catch (const std::runtime_error& failure) {
        std::cerr << "error: " << failure.what() << "\n";
    }
    Vantrel::uninitialize();
    return completed ? 0 : 1;
}
