// Runs many jobs of every kind one after another in one process, and stops each at a seeded random moment, by
// `abort` or by `cancel`. scripts/stopping checks what the cancelled jobs wrote. It can start and shut the library
// down several times on the way and tell how many threads, descriptors and bytes the process holds, which
// scripts/load compares.

#include "CommandLine.h"
#include "ConsoleHost.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/IOFactory.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

using namespace Example;
using Vantrel::ChainProcessing::ChainManager;
using Clock = std::chrono::steady_clock;

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's runtime has it; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr const char* usage =
    R"(usage: stopping [--seed N] [--jobs N] [--within MS] [--cycles N] [--imf FILE] [--wait MS] [--settings FILE]
                INPUT FOLDER

Runs N jobs (100 by default) on the OP1a file INPUT, each a rewrap, a transcode to IMX 50 or a cut, into OP1a,
OP-Atom or Wave in FOLDER, or an edit in place of a copy of INPUT with INPUT itself. With "--imf", some jobs write
an IMF package of the OP1a FILE, which needs a settings file that enables IMF. Each is aborted or cancelled at a
random moment within MS milliseconds (250 by default) of its start, from the seed N (1 by default); with "--within
none" no job is stopped. The library is started and shut down "--cycles" times (1 by default), with as many jobs
each time. A line for each job tells

    JOB KIND TARGET STOP DELAY_MS OUTCOME STOP_TO_RETURN_MS OUTPUT

where OUTCOME is completed, aborted or failed, and STOP_TO_RETURN_MS is -1 when the job ended before it was stopped.
Only the OUTPUT of a cancelled OP1a job or edit is kept, for checking; the others are removed. Lines

    resources POINT threads N descriptors N rss_kb N trimmed_rss_kb N heap_kb N

tell what the process holds at the start, once the first cycle has ended ("warm"), after each later cycle K
("cycle-K") and at the end: its threads, its
open descriptors, its resident memory, that memory once the allocator has given back what it can, and the bytes that
are allocated and not freed.
)";

enum class Kind { Rewrap, Transcode, Cut, Edit, IMF };
enum class Target { OP1a, OpAtom, Wave, InPlace, IMFPackage };
enum class Stop { Abort, Cancel, None };

constexpr const char* kindNames[] = {"rewrap", "transcode", "cut", "edit", "imf"};
constexpr const char* targetNames[] = {"op1a", "opatom", "wave", "inplace", "imf"};
constexpr const char* stopNames[] = {"abort", "cancel", "none"};

struct Plan {
    Kind kind;
    Target target;
    Stop stop;
    std::chrono::milliseconds delay;
};

struct Outcome {
    const char* name = "completed";
    std::string failure;
    long long stopToReturnMs = -1;
};

class QuietNotifier final : public Vantrel::IEventNotifier {
    void onProgress(const Vantrel::IProgress&, Vantrel::Core::Int64) override {}
    void onWarning(const Vantrel::IWarning&) override {}
    void onStateUpdate(const Vantrel::ProcessingState&) override {}
    void onMediaAssetLocationChanged(const Vantrel::FileBasedAsset&) override {}
};

std::string outputOf(const Plan& plan, const std::string& folder, int job)
{
    const std::string stem = folder + "/job" + std::to_string(job);
    switch (plan.target) {
    case Target::OP1a:
    case Target::InPlace: return stem + ".mxf";
    case Target::OpAtom:
    case Target::IMFPackage: return stem;
    case Target::Wave: return stem + "_%d.wav";
    }
    return stem;
}

const Vantrel::UserProductInfo& product()
{
    static const Vantrel::UserProductInfo info(L"Vantrel", L"stopping", L"stopping",
                                               {1, 0, 0, 0, Vantrel::ProductVersion::RELEASE_RELEASED},
                                               L"5c8e2f41-7a3d-4b96-a0e5-2d9f61b7c384");
    return info;
}

void setUpEdit(Vantrel::JobDefinition& job, const std::string& output)
{
    Vantrel::IInFileEditTargetAsset& edited = job.setupInFileEditTarget(product());
    edited.assetKind(Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    edited.pushBackMediaFilePath(location(output).c_str());
    edited.setEditStartPosition({0, 1});
}

void setUpJob(Vantrel::JobDefinition& job, const std::string& input, const Plan& plan, const std::string& output)
{
    Vantrel::FileBasedAsset& source = job.setupFileBasedInput();
    source.assetKind(Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    source.pushBackMediaFilePath(location(input).c_str());
    if (plan.kind == Kind::Edit) {
        std::filesystem::copy_file(input, output, std::filesystem::copy_options::overwrite_existing);
        setUpEdit(job, output);
        return;
    }
    if (plan.kind == Kind::IMF)
        std::filesystem::create_directories(output);

    constexpr Vantrel::AssetKind kinds[] = {
        Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, Vantrel::AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET,
        Vantrel::AssetKind::WAVE_MEDIA_ASSET, Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET,
        Vantrel::AssetKind::IMF_MEDIA_ASSET};
    Vantrel::FileBasedAsset& target = job.setupFileBasedTarget(product());
    target.assetKind(kinds[static_cast<int>(plan.target)]);
    target.pushBackMediaFilePath(location(output).c_str());
    if (plan.target == Target::OpAtom)
        target.metaFilePath(location(output).c_str());
    if (plan.kind == Kind::Transcode) {
        target.videoTemplate(L"IMX 50 - 576i/25");
        target.audioTemplate(L"PCM");
    }
    if (plan.kind == Kind::Cut)
        job.setCutInfo(Vantrel::Core::makeShared<Vantrel::InputMediaCut>(Vantrel::Core::Rational{1, 1},
                                                                         Vantrel::Core::Rational{2, 1}));
}

/// Stops the run at the planned moment. Before the run has begun the manager refuses, so it is asked again.
class Stopper {
public:
    Stopper(ChainManager& manager, const Plan& plan) : m_thread([this, &manager, plan] { stopAt(manager, plan); }) {}

    /// Called when the run has returned; gives the time from the stop to then, or -1.
    long long runEnded()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_ended = true;
            m_endedAt = Clock::now();
        }
        m_changed.notify_all();
        m_thread.join();
        if (!m_stoppedAt)
            return -1;
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_endedAt - *m_stoppedAt).count();
    }

private:
    void stopAt(ChainManager& manager, const Plan& plan)
    {
        std::unique_lock lock(m_mutex);
        if (plan.stop == Stop::None) {
            m_changed.wait(lock, [this] { return m_ended; });
            return;
        }
        if (m_changed.wait_for(lock, plan.delay, [this] { return m_ended; }))
            return;
        while (!m_ended) {
            try {
                m_stoppedAt = Clock::now();
                if (plan.stop == Stop::Abort)
                    manager.abort();
                else
                    manager.cancel();
                return;
            } catch (const Vantrel::Exceptions::OperationNotAllowed&) {
                m_stoppedAt.reset();
                m_changed.wait_for(lock, std::chrono::milliseconds(1), [this] { return m_ended; });
            } catch (const Vantrel::Exceptions::BaseException&) {
                return; // The run has ended already.
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ended = false;
    Clock::time_point m_endedAt;
    std::optional<Clock::time_point> m_stoppedAt;
    std::thread m_thread;
};

Outcome runStopped(const std::string& input, const Plan& plan, const std::string& output, Vantrel::Core::Int64 wait)
{
    Vantrel::JobDefinition job;
    setUpJob(job, input, plan, output);
    QuietNotifier notifier;
    Vantrel::IOFactory& factory = Vantrel::IOFactory::getInstance();
    const Vantrel::MediaSession_ptr session = factory.createMediaSession(job);
    const Vantrel::ChainManager_ptr manager = factory.createChainManager(*session, L"stopping");
    manager->setEventNotifier(&notifier, wait, 100);

    Outcome outcome;
    Stopper stopper(*manager, plan);
    try {
        if (manager->run() != ChainManager::CONVERSION_COMPLETED)
            outcome.name = "aborted";
    } catch (const Vantrel::Exceptions::BaseException& failure) {
        outcome.name = "failed";
        outcome.failure = narrow(failure.message());
    }
    outcome.stopToReturnMs = stopper.runEnded();
    return outcome;
}

void removeOutput(const std::string& output)
{
    const std::filesystem::path path(output);
    if (output.find("%d") == std::string::npos) {
        std::filesystem::remove_all(path);
        return;
    }
    const std::string stem = path.filename().string().substr(0, path.filename().string().find("%d"));
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        if (entry.path().filename().string().starts_with(stem))
            std::filesystem::remove(entry.path());
    }
}

struct Resources {
    std::size_t threads;
    std::size_t descriptors;
    long long rssKb;
    long long trimmedRssKb; ///< Once the allocator has given back the free memory that it can.
    std::size_t heapKb;
};

std::size_t entriesIn(const char* folder)
{
    return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
}

long long residentKb()
{
    long long pages = 0;
    long long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE) / 1024;
}

/// The totals at the end of the allocator's report, over all its arenas; `mallinfo2` only tells of the main one.
/// They count the free space at the top of each arena as in use. The address sanitizer's allocator counts exactly.
std::size_t heapInUseKb()
{
#ifdef __SANITIZE_ADDRESS__
    return __sanitizer_get_current_allocated_bytes() / 1024;
#endif

    char* text = nullptr;
    std::size_t length = 0;
    FILE* report = open_memstream(&text, &length);
    if (!report)
        return 0;
    malloc_info(0, report);
    std::fclose(report);
    const std::string xml(text, length);
    std::free(text);

    const auto lastSize = [&xml](const std::string& element) -> std::size_t {
        const std::size_t at = xml.rfind(element);
        if (at == std::string::npos)
            return 0;
        const std::size_t size = xml.find("size=\"", at) + 6;
        return std::stoull(xml.substr(size, xml.find('"', size) - size));
    };
    const std::size_t inArenas =
        lastSize("<system type=\"current\"") - lastSize("<total type=\"fast\"") - lastSize("<total type=\"rest\"");
    return (inArenas + lastSize("<total type=\"mmap\"")) / 1024;
}

Resources measure()
{
    const long long resident = residentKb();
    malloc_trim(0);
    return {entriesIn("/proc/self/task"), entriesIn("/proc/self/fd"), resident, residentKb(), heapInUseKb()};
}

void report(const std::string& point)
{
    const Resources resources = measure();
    std::cout << "resources " << point << " threads " << resources.threads << " descriptors " << resources.descriptors
              << " rss_kb " << resources.rssKb << " trimmed_rss_kb " << resources.trimmedRssKb << " heap_kb "
              << resources.heapKb << std::endl;
}

Plan planOf(std::mt19937& random, int within, bool withIMF)
{
    Plan plan{static_cast<Kind>(random() % (withIMF ? 5 : 4)), static_cast<Target>(random() % 3),
              static_cast<Stop>(random() % 2), std::chrono::milliseconds(random() % (std::max(within, 0) + 1))};
    if (within < 0)
        plan.stop = Stop::None;
    if (plan.kind == Kind::Edit)
        plan.target = Target::InPlace;
    if (plan.kind == Kind::IMF)
        plan.target = Target::IMFPackage;
    return plan;
}

ExitStatus stopping(CommandLine commandLine)
{
    const std::string folder = commandLine.takeOutput();
    if (commandLine.paths().size() != 1)
        throw UsageError("one INPUT is needed");
    const std::string input = commandLine.paths().front();
    const std::string imfInput = commandLine.value("--imf");
    const int jobs = std::stoi(commandLine.value("--jobs", "100"));
    const std::string withinText = commandLine.value("--within", "250");
    const int within = withinText == "none" ? -1 : std::stoi(withinText);
    const int cycles = std::max(1, std::stoi(commandLine.value("--cycles", "1")));
    std::mt19937 random(static_cast<std::mt19937::result_type>(std::stoul(commandLine.value("--seed", "1"))));
    std::filesystem::create_directories(folder);

    report("start");
    std::optional<Library> library;
    for (int job = 0; job < jobs; ++job) {
        if (!library)
            library.emplace(commandLine);
        const Plan plan = planOf(random, within, !imfInput.empty());
        const std::string output = outputOf(plan, folder, job);
        const Outcome outcome =
            runStopped(plan.kind == Kind::IMF ? imfInput : input, plan, output, commandLine.hangInterval());
        std::cout << job << ' ' << kindNames[static_cast<int>(plan.kind)] << ' '
                  << targetNames[static_cast<int>(plan.target)] << ' ' << stopNames[static_cast<int>(plan.stop)] << ' '
                  << plan.delay.count() << ' ' << outcome.name << ' ' << outcome.stopToReturnMs << ' ' << output;
        if (!outcome.failure.empty())
            std::cout << " # " << outcome.failure;
        std::cout << std::endl;
        const bool isChecked =
            plan.stop == Stop::Cancel && (plan.target == Target::OP1a || plan.target == Target::InPlace);
        if (!isChecked)
            removeOutput(output);

        // The last cycle takes what is left over.
        const int cycle = job * cycles / jobs;
        if (job + 1 == jobs || (job + 1) * cycles / jobs != cycle) {
            library.reset();
            report(cycle == 0 ? "warm" : "cycle-" + std::to_string(cycle + 1));
        }
    }
    report("end");
    return Completed;
}

} // namespace

int main(int argc, char** argv)
{
    return reportFailures(usage, [&] {
        return stopping(CommandLine(
            argc, argv, {"--seed", "--jobs", "--within", "--cycles", "--imf", "--wait", "--settings", "--verbose"}));
    });
}
