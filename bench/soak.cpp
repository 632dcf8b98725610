// Runs many jobs of every kind in one process, as a long-lived host does, some of them side by side, and tells after
// every few jobs what the process holds: threads, descriptors, mappings, resident memory, the heap in use, and the
// files left in the output and temporary folders. Whatever grows with the number of jobs is a leak.

#include "CommandLine.h"
#include "ConsoleHost.h"
#include "ProcessResources.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/IOFactory.h>
#include <Vantrel/ISampleBasedOutputAsset.h>
#include <Vantrel/ISampleBasedPushInputAsset.h>
#include <Vantrel/MetadataExtractor.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Example;
using Vantrel::ChainProcessing::ChainManager;
using Vantrel::DataIO::QVElementUnit;

namespace {

// Takes numbered jobs in batches, lets worker threads draw them from a shared counter, and reports
// what the process holds when a batch has ended and its workers are joined. For each job runJob
// settles the kind, the folder and a possible stop, runKind picks the function that does the work,
// and what the job left is noted and removed. A stop travels to the job through a thread-local
// value, which run() takes and gives to a Stopper. The library is shut down and set up again
// between some batches, so that the reports show both states.
constexpr const char* usage =
    R"(usage: soak [--jobs N] [--parallel P] [--every N] [--cycles N] [--seed N] [--kinds KIND,...] [--imf FILE]
            [--full FOLDER] [--settings FILE] INPUT FOLDER

Runs N jobs (200 by default) on the OP1a file INPUT of SD pictures with sound, P at a time (1 by default), taking
the kinds in turn (or those of "--kinds"): describe; op1a, opatom and wave, rewraps; imf, a package of the progressive
ProRes FILE of "--imf", which needs settings that enable IMF; transcode, three frames to IMX 50; cut; edit, in place,
of a copy of INPUT; pull; push, of the pulled units into OP1a; play, a player moved twice and stopped; damaged, a
rewrap of a damaged copy of INPUT; growing, a rewrap of a copy that grows as it is read; full, a job of a file target
on the small file system FOLDER of "--full"; cancel and abort, of a job of another kind at a seeded random moment
within 40 ms of its start. The outputs go to FOLDER/out and are removed after each job. After every N jobs of
"--every" (20 by default), once they have all ended, a line

    resources JOBS threads N descriptors N maps N rss_kb N heap_kb N files N temporary N

tells what the process holds: its threads, descriptors and mappings, its resident memory once the allocator has
given back what it can, the heap in use (the sanitizer's exact count in an address-sanitizer build), and the entries
left in the output folders and in TMPDIR. JOBS ends in "-shut-down" where the library has just been shut down: that
happens "--cycles" times (1 by default) over the jobs, the last time after the last job. A line "JOB KIND OUTCOME
[# TEXT]" tells each job, where a failed job that kept some of its outputs is "failed, keeping" and their names, and
lines "outcomes KIND OUTCOME COUNT..." sum them up at the end.
)";

// Filled in by soak() before the workers start and only read by them, so it needs no lock. The
// paths imf and full are empty where their options were not given, and damaged is empty unless
// that kind is to run.
struct Context {
    std::string input;
    std::string damaged;
    std::string imf;
    std::string folder;
    std::string full;
};

// A static local is initialised once even when several workers get here together; after that they
// all share it.
const Vantrel::UserProductInfo& product()
{
    static const Vantrel::UserProductInfo info(L"Vantrel", L"soak", L"soak",
                                               {1, 0, 0, 0, Vantrel::ProductVersion::RELEASE_RELEASED},
                                               L"0f3c9a52-1d7e-4b8a-9c64-7e25b1a0d3f8");
    return info;
}

// Drops every event, so that the output holds only the lines of jobs and resources.
class QuietNotifier final : public Vantrel::IEventNotifier {
    void onProgress(const Vantrel::IProgress&, Vantrel::Core::Int64) override {}
    void onWarning(const Vantrel::IWarning&) override {}
    void onStateUpdate(const Vantrel::ProcessingState&) override {}
    void onMediaAssetLocationChanged(const Vantrel::FileBasedAsset&) override {}
};

/// Takes every track's source once the job has settled them and reads each on its own thread, keeping the units.
class Puller final : public Vantrel::IMediaAssetDescriptionListener {
public:
    // A std::thread that is destroyed while still joinable ends the process, so the readers are
    // joined on the way out of a failed job too.
    ~Puller() override { join(); }

    void onMediaAssetDescriptionUpdated(const unsigned char* data, std::size_t size) override
    {
        description.assign(reinterpret_cast<const char*>(data), size);
        // A later description replaces the text, but the readers are started only once, or each
        // track would have two threads that share its units.
        if (!readers.empty())
            return;
        // Sized before the first reader starts: growing the vector later would move the elements
        // that the readers write to. Each reader touches only the element of its own track, so no
        // lock is needed.
        units.resize(asset->trackCount());
        for (std::size_t track = 0; track < units.size(); ++track) {
            readers.emplace_back([this, source = asset->trackSource(track), track] {
                while (const auto unit = source->readUnit())
                    units[track].push_back(*unit);
            });
        }
    }

    // May be called again, as the destructor does after pull() and play() have: a reader that has
    // been joined is passed over.
    void join()
    {
        for (std::thread& reader : readers) {
            if (reader.joinable())
                reader.join();
        }
    }

    // Not owned. It has to be set before the job runs, because the callback reads the tracks
    // through it.
    Vantrel::ISampleBasedPullOutputAsset* asset = nullptr;
    std::string description;
    std::vector<std::thread> readers;
    std::vector<std::vector<QVElementUnit>> units;
};

/// Stops the run after `delay`; before the run has begun the manager refuses, so it is asked again.
class Stopper {
public:
    // The thread keeps a reference to the manager, so the Stopper has to be destroyed before the
    // manager is.
    Stopper(ChainManager& manager, bool aborts, std::chrono::milliseconds delay)
        : m_thread([this, &manager, aborts, delay] { stopAt(manager, aborts, delay); })
    {
    }
    ~Stopper()
    {
        {
            // The flag changes under the mutex, so the thread cannot test it, find it false and
            // then miss the notification as it goes to sleep.
            const std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    void stopAt(ChainManager& manager, bool aborts, std::chrono::milliseconds delay)
    {
        std::unique_lock lock(m_mutex);
        // True means that the run ended before the delay was over, and there is nothing left to
        // stop.
        if (m_changed.wait_for(lock, delay, [this] { return m_ended; }))
            return;
        while (!m_ended) {
            try {
                aborts ? manager.abort() : manager.cancel();
                // One stop that was accepted is enough; the thread does not wait for the run to
                // end.
                return;
            } catch (const Vantrel::Exceptions::OperationNotAllowed&) {
                // The wait lets go of the mutex, so the destructor can set the flag between two
                // attempts. Without it a job that ended before it could be stopped would keep this
                // loop going.
                m_changed.wait_for(lock, std::chrono::milliseconds(1), [this] { return m_ended; });
            } catch (const Vantrel::Exceptions::BaseException&) {
                // Any other refusal gives the stop up. Let out of the thread, the exception would
                // end the process.
                return;
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ended = false;
    // Declared last, so that the mutex, the condition and the flag exist before the thread that
    // uses them starts.
    std::thread m_thread;
};

/// An abort (true) or a cancel, and when; the next run on this thread takes it.
thread_local std::optional<std::pair<bool, std::chrono::milliseconds>> pendingStop;

/// How long an input may stand still before the job stops waiting for it: long enough that a loaded machine does not
/// stall the other jobs, and short for a file that has stopped growing, which the job only ever waits out.
constexpr Vantrel::Core::Int64 hangIntervalMs = 10'000;
// A hundred times the 3 ms that the writer in followGrowing() sleeps between pieces, so a pause
// between two pieces is not taken for the end of the file.
constexpr Vantrel::Core::Int64 growingHangIntervalMs = 300;

// Gives "aborted" for every ending other than a completed conversion, whether the job was
// cancelled or aborted. Failures leave as exceptions, which runJob() turns into an outcome.
const char* run(Vantrel::JobDefinition& job, Vantrel::Core::Int64 hangInterval = hangIntervalMs)
{
    // Taken and cleared in one step, so that a stop meets one run only and not the next one on
    // this thread.
    const auto stop = std::exchange(pendingStop, std::nullopt);
    QuietNotifier notifier;
    Vantrel::IOFactory& factory = Vantrel::IOFactory::getInstance();
    const Vantrel::MediaSession_ptr session = factory.createMediaSession(job);
    const Vantrel::ChainManager_ptr manager = factory.createChainManager(*session, L"soak");
    manager->setEventNotifier(&notifier, hangInterval, 100);
    // Declared after the manager and so destroyed before it, also when the run throws: by then the
    // stopping thread has been joined and no longer calls the manager.
    std::optional<Stopper> stopper;
    if (stop)
        stopper.emplace(*manager, stop->first, stop->second);
    return manager->run() == ChainManager::CONVERSION_COMPLETED ? "completed" : "aborted";
}

void setUpInput(Vantrel::JobDefinition& job, const std::string& path)
{
    Vantrel::FileBasedAsset& source = job.setupFileBasedInput();
    source.assetKind(Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    source.pushBackMediaFilePath(location(path).c_str());
}

Vantrel::FileBasedAsset& setUpTarget(Vantrel::JobDefinition& job, Vantrel::AssetKind kind, const std::string& output)
{
    Vantrel::FileBasedAsset& target = job.setupFileBasedTarget(product());
    target.assetKind(kind);
    target.pushBackMediaFilePath(location(output).c_str());
    // A master clip has a metadata file besides its media, and both are given the same path.
    if (kind == Vantrel::AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET)
        target.metaFilePath(location(output).c_str());
    return target;
}

const char* rewrap(const std::string& input, Vantrel::AssetKind kind, const std::string& output,
                   Vantrel::Core::Int64 hangInterval = hangIntervalMs)
{
    Vantrel::JobDefinition job;
    setUpInput(job, input);
    setUpTarget(job, kind, output);
    return run(job, hangInterval);
}

// Makes a session but no chain manager and never calls run(), so it would not take a pending stop;
// that is why it is not among the stopped kinds.
const char* describe(const std::string& input)
{
    Vantrel::JobDefinition job;
    setUpInput(job, input);
    const Vantrel::MediaSession_ptr session = Vantrel::IOFactory::getInstance().createMediaSession(job);
    QuietNotifier notifier;
    Vantrel::MetadataExtractor extractor;
    extractor.setEventNotifier(&notifier, 0);
    const Vantrel::IEssenceInfo_ptr info = extractor.extract(*session, /*checkOnly=*/false);
    const unsigned char* xml = nullptr;
    std::size_t size = 0;
    info->essenceInfoXML(xml, size);
    return size > 0 ? "completed" : "empty";
}

std::shared_ptr<Puller> pull(const std::string& input)
{
    Vantrel::JobDefinition job;
    setUpInput(job, input);
    auto puller = std::make_shared<Puller>();
    // The std::shared_ptr above owns the puller and the library's pointer only borrows it: two
    // owners would delete it twice.
    puller->asset = &job.setupSampleBasedPullTarget(Vantrel::Core::SharedPtr<Puller>(puller.get(), false));
    run(job);
    // The end of the run does not say that the readers have stored their last units. Only after
    // the join may another thread read them, as push() lets its writers do.
    puller->join();
    return puller;
}

const char* push(const std::string& input, const std::string& output)
{
    // The pull below goes through run() and would take the stop that is meant for the push, so the
    // stop is put aside and given back afterwards. If the pull throws, it is gone with this call.
    const auto stop = std::exchange(pendingStop, std::nullopt);
    const std::shared_ptr<Puller> pulled = pull(input);
    pendingStop = stop;
    Vantrel::JobDefinition job;
    Vantrel::ISampleBasedPushInputAsset& sinks = job.setupSampleBasedPushInput(
        reinterpret_cast<const unsigned char*>(pulled->description.data()), pulled->description.size());
    setUpTarget(job, Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, output);
    // Declared after the job and the pulled units, so the writers are joined before what they use
    // goes away. They start before the run because run() blocks this thread until the job has
    // ended.
    std::vector<std::jthread> writers;
    for (std::size_t track = 0; track < pulled->units.size(); ++track) {
        writers.emplace_back([sink = sinks.trackSink(track), &units = pulled->units[track]] {
            for (const QVElementUnit& unit : units)
                sink->writeUnit(unit);
            // Follows the last unit of the track, to tell the job that no more will come.
            sink->close();
        });
    }
    return run(job);
}

void removeOutputs(const std::string& folder, const std::string& stem)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // An IMF package is a folder with files in it, hence remove_all.
        if (entry.path().filename().string().starts_with(stem))
            std::filesystem::remove_all(entry.path());
    }
}

// The order here is the order in which the kinds take turns, whatever the order in "--kinds". A
// new kind needs a branch in runKind() as well, or it would run as a push.
const std::vector<std::string> allKinds = {"describe", "op1a", "opatom", "wave", "imf",  "transcode",
                                           "cut",      "edit", "pull",   "push", "play", "damaged",
                                           "growing",  "full", "cancel", "abort"};

/// The kinds that a stop, and a full disk, are given to.
const std::vector<std::string> stoppedKinds = {"op1a", "opatom", "wave", "imf",    "transcode",
                                               "cut",  "edit",   "push", "growing"};
const std::vector<std::string> fullDiskKinds = {"op1a", "opatom", "wave", "imf"};

// Draws again when it hits imf and there is no IMF input. The list therefore has to hold some
// other kind, or the loop would not end.
std::string drawn(const std::vector<std::string>& kinds, const Context& context, std::mt19937& random)
{
    std::string kind;
    do
        kind = kinds[random() % kinds.size()];
    while (kind == "imf" && context.imf.empty());
    return kind;
}

Vantrel::InputMediaCut_ptr cutOf(Vantrel::Core::Rational start, Vantrel::Core::Rational duration)
{
    return Vantrel::Core::makeShared<Vantrel::InputMediaCut>(start, duration);
}

const char* transcodeOrCut(const std::string& input, bool transcodes, const std::string& output)
{
    Vantrel::JobDefinition job;
    setUpInput(job, input);
    Vantrel::FileBasedAsset& target = setUpTarget(job, Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, output);
    if (transcodes) {
        target.videoTemplate(L"IMX 50 - 576i/25");
        target.audioTemplate(L"PCM");
        // Starts and durations are fractions of a second: 3/25 s is three frames at 25 a second.
        // The cut below starts at 1/2 s and lasts 1 s, so it needs an input of at least 1.5 s.
        job.setCutInfo(cutOf({0, 1}, {3, 25}));
    } else {
        job.setCutInfo(cutOf({1, 2}, {1, 1}));
    }
    return run(job);
}

/// Writes a fifth of a second of `input` over the start of a copy of it.
const char* edit(const std::string& input, const std::string& output)
{
    // The edit changes a file in place, so it gets a copy, and INPUT stays the same for the other
    // jobs.
    std::filesystem::copy_file(input, output);
    Vantrel::JobDefinition job;
    setUpInput(job, input);
    Vantrel::IInFileEditTargetAsset& edited = job.setupInFileEditTarget(product());
    edited.assetKind(Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    edited.pushBackMediaFilePath(location(output).c_str());
    edited.setEditStartPosition({0, 1});
    // From 0 for 1/5 s, which is five frames at 25 a second.
    job.setCutInfo(cutOf({0, 1}, {1, 5}));
    return run(job);
}

/// Scrubs through `input` as a player does: plays from the start, moves to 1 s and back to 0.5 s, and stops.
const char* play(const std::string& input)
{
    Vantrel::JobDefinition job;
    setUpInput(job, input);
    auto puller = std::make_shared<Puller>();
    puller->asset = &job.setupSampleBasedPullTarget(Vantrel::Core::SharedPtr<Puller>(puller.get(), false));
    Vantrel::IOFactory& factory = Vantrel::IOFactory::getInstance();
    const Vantrel::MediaSession_ptr session = factory.createMediaSession(job);
    const Vantrel::PlayerChainManager_ptr player = factory.createPlayerChainManager(*session, L"soak");
    QuietNotifier notifier;
    player->setEventNotifier(&notifier, hangIntervalMs, 100);
    // An exception cannot pass from one thread to another, so the execution thread leaves it here.
    // It is read only after that thread has been joined at the end of the block.
    std::exception_ptr failure;
    bool moved = false;
    {
        // execute() gets a thread of its own because this one has to move the player in the
        // meantime.
        std::jthread execution([&] {
            try {
                player->execute();
            } catch (const Vantrel::Exceptions::BaseException&) {
                failure = std::current_exception();
            }
        });
        // The second move is tried only if the first was accepted; one refusal makes the outcome
        // "not moved".
        moved = player->seek({1, 1}) && player->seek({1, 2});
        // Called whether or not the moves were accepted, since the end of the block waits for
        // execute() to return.
        player->stopExecution();
    }
    puller->join();
    if (failure)
        std::rethrow_exception(failure);
    return moved ? "completed" : "not moved";
}

/// Rewraps a copy of `input` that another thread writes as the job reads it, in pieces a few milliseconds apart.
const char* followGrowing(const std::string& input, const std::string& output)
{
    // Begins with the stem of the job, so removeOutputs() deletes it with the outputs;
    // leftBehind() knows it by its ending and does not count it as something the job kept.
    const std::string growing = output + "-growing.mxf";
    std::ifstream source(input, std::ios::binary);
    std::ofstream copy(growing, std::ios::binary);
    std::vector<char> piece(256 << 10);
    // The first 256 KiB are written and flushed before the job starts, so that it does not open an
    // empty file.
    source.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    copy.write(piece.data(), source.gcount());
    copy.flush();
    std::jthread writer([&] {
        // A short last piece makes read() fail but still leaves its bytes in gcount(). Of 600 KiB,
        // 256 are already written; the loop writes 256, then 88 from the failed read, and ends
        // when the next read brings nothing.
        while (source.read(piece.data(), static_cast<std::streamsize>(piece.size())) || source.gcount() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            copy.write(piece.data(), source.gcount());
            copy.flush();
        }
    });
    // The writer is joined only after the job has returned, even if the job gave up early, so the
    // copy is complete and closed before runJob() removes it.
    return rewrap(growing, Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, output + ".mxf", growingHangIntervalMs);
}

// Makes the names of the outputs from the path without an ending that it is given: one file, a
// pattern with %d for the channels, or a folder. The kinds cancel, abort and full must not get
// here; runJob() has put a real kind in their place.
std::string runKind(const Context& context, const std::string& kind, const std::string& output)
{
    using Vantrel::AssetKind;
    if (kind == "describe")
        return describe(context.input);
    if (kind == "op1a" || kind == "damaged")
        return rewrap(kind == "damaged" ? context.damaged : context.input, AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET,
                      output + ".mxf");
    if (kind == "opatom")
        return rewrap(context.input, AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, output);
    if (kind == "wave")
        return rewrap(context.input, AssetKind::WAVE_MEDIA_ASSET, output + "_%d.wav");
    if (kind == "imf") {
        std::filesystem::create_directories(output);
        return rewrap(context.imf, AssetKind::IMF_MEDIA_ASSET, output);
    }
    if (kind == "transcode" || kind == "cut")
        return transcodeOrCut(context.input, kind == "transcode", output + ".mxf");
    if (kind == "edit")
        return edit(context.input, output + ".mxf");
    if (kind == "growing")
        return followGrowing(context.input, output);
    if (kind == "play")
        return play(context.input);
    if (kind == "pull") {
        const std::shared_ptr<Puller> pulled = pull(context.input);
        // Judged by the first track alone; pull() does not pass on how its run ended.
        return pulled->units.empty() || pulled->units[0].empty() ? "empty" : "completed";
    }
    return push(context.input, output + ".mxf");
}

/// What a failed job left at its outputs, but for what the host made itself: the folder of a package and the copy
/// that an edit writes into.
std::string leftBehind(const std::string& folder, const std::string& stem, const std::string& kind)
{
    std::string left;
    // Recursive, so that files inside the folder of a package are found too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = entry.path().string();
        const bool isOwn = path.substr(folder.size() + 1).starts_with(stem) &&
                           !(kind == "imf" && path == folder + "/" + stem) &&
                           !(kind == "edit" && path == folder + "/" + stem + ".mxf") && !path.ends_with("-growing.mxf");
        // Each name is relative to the folder and has a space before it, so the list can be joined
        // straight to "keeping".
        if (isOwn)
            left += " " + path.substr(folder.size() + 1);
    }
    return left;
}

/// How the job ended, after the kind that a stop or a full disk was given to.
std::string runJob(const Context& context, const std::string& kind, int number, std::mt19937& random)
{
    std::string actual = kind;
    if (kind == "cancel" || kind == "abort") {
        // Gives 0 to 39 ms. The value is local to this worker, and the run() that takes it is
        // called on the same thread.
        pendingStop = std::make_pair(kind == "abort", std::chrono::milliseconds(random() % 40));
        actual = drawn(stoppedKinds, context, random);
    }
    const bool onFullDisk = kind == "full";
    if (onFullDisk)
        actual = drawn(fullDiskKinds, context, random);

    const std::string& folder = onFullDisk ? context.full : context.folder;
    const std::string stem = "job" + std::to_string(number);
    std::string outcome;
    try {
        outcome = runKind(context, actual, folder + "/" + stem);
    } catch (const Vantrel::Exceptions::BaseException& failure) {
        // The first " #" parts the outcome from the message; summaryOf() and the lines below split
        // there. The message is cut to 200 characters to keep the line short.
        outcome = "failed # " + narrow(failure.message()).substr(0, 200);
    }
    // A job that failed before it came to run() has not taken its stop, and the next job of this
    // worker must not inherit it.
    pendingStop.reset();
    // Puts the names between the outcome and its text: "failed # disk full" with job7.mxf left
    // becomes "failed, keeping job7.mxf # disk full". It has to look before the outputs are
    // removed below.
    if (const std::string left = leftBehind(folder, stem, actual); outcome.starts_with("failed") && !left.empty())
        outcome = "failed, keeping" + left + " #" + outcome.substr(outcome.find(" #") + 2);
    removeOutputs(folder, stem);
    // A cancel that was given to a wave job reads "wave aborted", so the sums at the end tell the
    // stopped kinds apart.
    return actual == kind ? outcome : actual + " " + outcome;
}

/// The outcome without its text, and without the names of what a failed job kept.
std::string summaryOf(const std::string& outcome)
{
    // Without the text and the names, equal endings fall together: "failed, keeping job7.mxf #
    // disk full" is counted as "failed, keeping". An outcome without " #" stays whole, since
    // substr() takes npos as the end.
    const std::string ending = outcome.substr(0, outcome.find(" #"));
    const std::size_t kept = ending.find(", keeping ");
    return kept == std::string::npos ? ending : ending.substr(0, kept + std::string(", keeping").size());
}

// Called while no worker runs, so the figures hold no threads or files of a job under way. Where
// TMPDIR is not set, it counts the entries of /tmp.
void report(const std::string& point, const Context& context)
{
    const Bench::ProcessResources resources = Bench::processResources();
    const char* temporary = std::getenv("TMPDIR");
    std::cout << "resources " << point << " threads " << resources.threads << " descriptors " << resources.descriptors
              << " maps " << resources.mappings << " rss_kb " << resources.trimmedRssKb << " heap_kb "
              << resources.heapKb << " files "
              << Bench::entriesIn(context.folder) + (context.full.empty() ? 0 : Bench::entriesIn(context.full))
              << " temporary " << Bench::entriesIn(temporary ? temporary : "/tmp") << std::endl;
}

/// A copy of INPUT with a run of bytes in its middle overwritten, so that its reading fails part of the way.
std::string damagedCopy(const std::string& input, const std::string& folder)
{
    // Lies beside the output folder and not in it, so it is neither counted among the files left
    // nor removed with the outputs of a job.
    const std::string copy = folder + "/damaged.mxf";
    std::filesystem::copy_file(input, copy, std::filesystem::copy_options::overwrite_existing);
    // Opened for reading as well, because opening for writing alone would empty the file.
    std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(std::filesystem::file_size(copy) / 2));
    const std::string junk(4096, '\x5a');
    file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    return copy;
}

ExitStatus soak(CommandLine commandLine)
{
    Context context;
    // Takes FOLDER off the paths, so that INPUT is the only one left for the check below.
    const std::string folder = commandLine.takeOutput();
    context.folder = folder + "/out";
    if (commandLine.paths().size() != 1)
        throw UsageError("one INPUT is needed");
    context.input = commandLine.paths().front();
    context.imf = commandLine.value("--imf");
    context.full = commandLine.value("--full");
    // With 0 or less the loop over the batches is not entered, so only the starting report is
    // written and nothing is divided by zero.
    const int jobs = std::stoi(commandLine.value("--jobs", "200"));
    const int parallel = std::max(1, std::stoi(commandLine.value("--parallel", "1")));
    // At least 1, because the loop advances by it and would never end with 0.
    const int every = std::max(1, std::stoi(commandLine.value("--every", "20")));
    const int cycles = std::max(1, std::stoi(commandLine.value("--cycles", "1")));
    const auto seed = static_cast<unsigned>(std::stoul(commandLine.value("--seed", "1")));
    std::vector<std::string> kinds;
    for (const std::string& kind : allKinds) {
        // The commas around both make only whole names match: "op1a,cut" becomes ",op1a,cut,", in
        // which ",cut," is found. A name that is no kind matches nothing.
        const std::string wanted = "," + commandLine.value("--kinds", "") + ",";
        const bool listed = !commandLine.has("--kinds") || wanted.find("," + kind + ",") != std::string::npos;
        // Without their options imf and full are left out, even when "--kinds" names them.
        if (listed && (kind != "imf" || !context.imf.empty()) && (kind != "full" || !context.full.empty()))
            kinds.push_back(kind);
    }
    if (kinds.empty())
        throw UsageError("no kind of job is left to run");
    std::filesystem::create_directories(context.folder);
    // An input at a URL is read as it is; only a local file can be copied and damaged.
    if (std::ranges::find(kinds, "damaged") != kinds.end())
        context.damaged = damagedCopy(context.input, folder);

    // Taken before the library is set up, as the state to compare the later lines with.
    report("start", context);
    std::mutex outputMutex;
    std::map<std::string, std::map<std::string, int>> outcomes;
    std::optional<Library> library;
    for (int first = 0; first < jobs; first += every) {
        if (!library)
            library.emplace(commandLine);
        const int last = std::min(jobs, first + every);
        // Each worker takes the next number from here, so a slow job holds up only its own worker,
        // and no number is run twice.
        std::atomic<int> next = first;
        std::vector<std::jthread> workers;
        for (int worker = 0; worker < parallel; ++worker) {
            workers.emplace_back([&, worker] {
                // Differs for every worker and batch: with 4 workers and batches of 20 the first
                // batch adds 0 to 3 to the seed and the second 80 to 83. With one worker a seed
                // repeats the same draws; with more, timing decides which worker gets which job.
                std::mt19937 random(static_cast<unsigned>(seed + first * parallel + worker));
                for (int job = next++; job < last; job = next++) {
                    const std::string& kind = kinds[static_cast<std::size_t>(job) % kinds.size()];
                    const std::string outcome = runJob(context, kind, job, random);
                    // Taken only after the job has ended, so jobs still run side by side; it keeps
                    // lines whole and guards the counts.
                    const std::lock_guard lock(outputMutex);
                    std::cout << job << ' ' << kind << ' ' << outcome << '\n';
                    ++outcomes[kind][summaryOf(outcome)];
                }
            });
        }
        // Joins the workers. The library may be shut down and the resources counted only after
        // that.
        workers.clear();
        const int cycle = first * cycles / jobs;
        // Shuts down where the batch crosses into another cycle. For 200 jobs, 4 cycles and
        // batches of 20, the batch from 40 to 60 goes from 160/200 = 0 to 240/200 = 1, so it
        // happens after job 60, then after 100, 160 and 200. It happens at most once a batch,
        // however many cycles are asked for.
        const bool shutsDown = last == jobs || last * cycles / jobs != cycle;
        if (shutsDown)
            library.reset();
        report(std::to_string(last) + (shutsDown ? "-shut-down" : ""), context);
    }
    for (const auto& [kind, counts] : outcomes) {
        std::cout << "outcomes " << kind;
        for (const auto& [outcome, count] : counts)
            std::cout << ' ' << outcome << ' ' << count;
        std::cout << '\n';
    }
    if (!context.damaged.empty())
        std::filesystem::remove(context.damaged);
    // Failed jobs do not change the exit status; the lines above tell of them.
    return Completed;
}

} // namespace

int main(int argc, char** argv)
{
    // The command line is read inside the call, so that a wrong option is reported in the same way
    // as a failure later on.
    return reportFailures(usage, [&] {
        return soak(CommandLine(argc, argv,
                                {"--jobs", "--parallel", "--every", "--cycles", "--seed", "--kinds", "--imf", "--full",
                                 "--settings", "--verbose"}));
    });
}
