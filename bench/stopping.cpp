// Runs many jobs of every kind one after another in one process, and stops each at a seeded random moment, by
// `abort` or by `cancel`. scripts/stopping checks what the cancelled jobs wrote. It can start and shut the library
// down several times on the way and tell how many threads, descriptors and bytes the process holds, which
// `scripts/stopping --load` compares.

#include "CommandLine.h"
#include "ConsoleHost.h"
#include "ProcessResources.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/IOFactory.h>
#include <Vantrel/ISampleBasedOutputAsset.h>
#include <Vantrel/ISampleBasedPushInputAsset.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Example;
using Vantrel::ChainProcessing::ChainManager;
using Vantrel::DataIO::QVElementUnit;
using Clock = std::chrono::steady_clock;

namespace {

// The field order and the `resources` line described here are what `stopping` and `report` print,
// so a change to either output has to be made in this text as well.
constexpr const char* usage =
    R"(usage: stopping [--seed N] [--jobs N] [--within MS] [--at MS,...] [--kinds KIND,...] [--targets TARGET,...]
                [--stops STOP,...] [--encoders NAME,...] [--hd FILE] [--cycles N] [--imf FILE] [--wait MS]
                [--clip AAF] [--hd-clip AAF] [--sequence AAF] [--package FOLDER] [--settings FILE] INPUT FOLDER

Runs N jobs (100 by default) on the OP1a file INPUT of SD pictures, each a rewrap, a transcode or a cut, into OP1a,
OP-Atom or Wave in FOLDER, or an edit in place of a copy of INPUT with INPUT itself. A transcode codes the pictures
with one of the encoders below and the sound as PCM: the SD ones from INPUT, the HD ones from the OP1a FILE of
1080i/25 that "--hd" names, and JPEG 2000 from the progressive HD of "--imf"; an encoder without its input is left
out. With "--imf", some jobs write an IMF package of the OP1a FILE, which needs a settings file that enables IMF.
Further kinds read other inputs, and each is left out without its input: gop-cut cuts the long GOPs of "--hd" from
inside a GOP to a B picture, so that the cut has pre-charge and roll-out; clip rewraps the OP-Atom master clip of
INPUT's media that "--clip" names, and clip-cut cuts that of "--hd" that "--hd-clip" names likewise; sequence plays
the composition that "--sequence" names, coding it to IMX 50 and PCM; package rewraps the IMF package of the folder
"--package" into OP1a or Wave; push writes INPUT's units, pulled from it once, as samples of the host.
"--kinds" keeps to some of the kinds rewrap, transcode, cut, edit, imf, gop-cut, clip, clip-cut, sequence, package
and push, "--targets" to some of op1a, opatom and wave for the jobs other than edits and IMF packages, "--stops" to
abort or cancel, and "--encoders" to some of the encoders.
Each job is aborted or cancelled at a random moment within MS milliseconds (250 by default) of its start, or with
"--at" at one of the moments listed, from the seed N (1 by default); with "--within none" no job is stopped. The
library is started and shut down "--cycles" times (1 by default), with as many jobs each time. A line for each job
tells

    JOB KIND TARGET STOP DELAY_MS OUTCOME STOP_TO_RETURN_MS STOP_TO_RELEASE_MS OUTPUT

where KIND of a transcode is "transcode-" and the encoder's name, and OUTCOME is completed, aborted or failed.
STOP_TO_RETURN_MS is the time from the stop until the run returned, and STOP_TO_RELEASE_MS until the host had also
let go of the manager and the session; both are -1 when the job ended before it was stopped.
Only the OUTPUT of a cancelled job is kept, for checking; the others are removed. Lines

    resources POINT threads N descriptors N rss_kb N trimmed_rss_kb N heap_kb N

tell what the process holds at the start, once the first cycle has ended ("warm"), after each later cycle K
("cycle-K") and at the end: its threads, its
open descriptors, its resident memory, that memory once the allocator has given back what it can, and the bytes that
are allocated and not freed.

Encoders, and what they code: imx (IMX 50), dv (DV-based 50), jfif (JFIF 10:1, into OP-Atom), prores (ProRes
422-HQ, into OP1a), qvxhd (QvxHD HQ), avc-intra (AVC-Intra 100), j2k (J2K HD, not into Wave), qvx-uncompressed
(QvxUncompressed), and of long GOPs xdcam-hd (XDCAM-HD 50) and avc-longg (AVC-LongG G50).
)";

// The enumerators serve as indices into `kindNames`, and `choicesOf` walks them as numbers from 0
// to `kindCount` - 1. A new kind therefore needs its name at the same position in that table and a
// higher `kindCount`; without the latter the loop would not reach it and the kind could not be
// drawn.
enum class Kind { Rewrap, Transcode, Cut, Edit, IMF, GOPCut, Clip, ClipCut, Sequence, Package, Push };
constexpr int kindCount = 11;
// Used as an index into `targetNames` and into the table of asset kinds in `setUpJob`, so all
// three must keep the same order. `choicesOf` offers the first three for drawing; `planOf` sets
// `InPlace` and `IMFPackage` itself, from the kind of job.
enum class Target { OP1a, OpAtom, Wave, InPlace, IMFPackage };
// `None` is not offered on the command line: `planOf` sets it when `Choices::within` is negative,
// and `Stopper` then just waits for the run to end.
enum class Stop { Abort, Cancel, None };

constexpr const char* kindNames[] = {"rewrap", "transcode", "cut",      "edit",    "imf", "gop-cut",
                                     "clip",   "clip-cut",  "sequence", "package", "push"};
constexpr const char* targetNames[] = {"op1a", "opatom", "wave", "inplace", "imf"};
constexpr const char* stopNames[] = {"abort", "cancel", "none"};

/// The inputs of a campaign: INPUT, "--hd" and "--imf", and those of the further kinds.
enum class Input { SD, HD, ProgressiveHD, Clip, HDClip, Sequence, Package };

/// What each kind reads, and whether a cut of it starts inside a GOP.
struct KindInput {
    Kind kind;
    Input input;
    Vantrel::AssetKind assetKind;
    // Must equal the option's spelling on the command line, because `choicesOf` asks with it
    // whether the input was given and drops the kind if not.
    const char* option; ///< That names the input.
};

// Holds the kinds whose input follows from the kind alone. The others are left out on purpose of
// the lookup: a transcode reads what its encoder needs, an IMF job reads the file of "--imf", and
// the rest read INPUT. `stopping` and `choicesOf` treat these separately.
constexpr KindInput kindInputs[] = {
    {Kind::GOPCut, Input::HD, Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, "--hd"},
    {Kind::Clip, Input::Clip, Vantrel::AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, "--clip"},
    {Kind::ClipCut, Input::HDClip, Vantrel::AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, "--hd-clip"},
    {Kind::Sequence, Input::Sequence, Vantrel::AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET, "--sequence"},
    {Kind::Package, Input::Package, Vantrel::AssetKind::IMF_MEDIA_ASSET, "--package"},
};

// Gives null for a kind without an entry in `kindInputs`, which callers take to mean a plain MXF
// file as input. The pointer refers to the constant table, so it stays valid and is not to be
// freed.
const KindInput* inputOf(Kind kind)
{
    for (const KindInput& entry : kindInputs) {
        if (entry.kind == kind)
            return &entry;
    }
    return nullptr;
}

/// What a transcode codes its pictures to, from which input, and into which targets besides Wave (which takes the
/// sound alone, as PCM, of the inputs that have sound).
struct Encoder {
    // Matched against "--encoders" and appended to the kind in the output line, as in
    // "transcode-imx".
    const char* name;
    // Handed to the library unchanged as the name of its video template, so the spelling matters.
    const wchar_t* label;
    // Decides both whether the encoder is on offer, since `choicesOf` drops it when its input is
    // not given, and which file `stopping` passes to the job.
    Input input;
    bool intoOP1a;
    bool intoOpAtom;
};

constexpr Encoder encoders[] = {
    // name               picture label                input                 OP1a   OP-Atom
    {"imx", L"IMX 50 - 576i/25", Input::SD, true, true},
    {"dv", L"DV-based 50 - 576i/25", Input::SD, true, true},
    {"jfif", L"JFIF 10:1 - 576i/25", Input::SD, false, true},
    {"prores", L"ProRes 422-HQ", Input::HD, true, false},
    {"qvxhd", L"QvxHD HQ - 1080i/25", Input::HD, true, true},
    {"avc-intra", L"AVC-Intra 100 - 1080i/25", Input::HD, true, true},
    {"j2k", L"J2K HD", Input::ProgressiveHD, true, true},
    {"qvx-uncompressed", L"QvxUncompressed", Input::HD, true, true},
    {"xdcam-hd", L"XDCAM-HD 50 - 1080i/25", Input::HD, true, true},
    {"avc-longg", L"AVC-LongG G50 - 1080i/25", Input::HD, true, true},
};

// Meant for the three targets that can be drawn, as any target other than Wave and OP1a gets the
// answer for OP-Atom. For example, prores takes OP1a and Wave but not OP-Atom, and j2k takes OP1a
// and OP-Atom but not Wave.
bool takes(const Encoder& encoder, Target target)
{
    // The progressive input has no sound.
    if (target == Target::Wave)
        return encoder.input != Input::ProgressiveHD;
    return target == Target::OP1a ? encoder.intoOP1a : encoder.intoOpAtom;
}

// One job as drawn by `planOf`. The first four members are filled by position there, so their
// order is also the order of the random draws: moving one changes which jobs a given seed
// produces.
struct Plan {
    Kind kind;
    Target target;
    Stop stop;
    std::chrono::milliseconds delay;
    // Null for the other kinds; `kindOf` and `stopping` tell a transcode by this pointer rather
    // than by `kind`.
    const Encoder* encoder = nullptr; ///< Of a transcode.
};

/// The kinds of job, encoders and moments of stopping that the campaign draws from.
struct Choices {
    // Neither this list nor those of targets and stops may be empty when `planOf` runs, because it
    // takes a remainder by their sizes. `choicesOf` sees to that by throwing instead.
    std::vector<Kind> kinds;
    std::vector<Target> targets; ///< Of the jobs that are not edits or IMF packages.
    std::vector<Stop> stops;
    std::vector<const Encoder*> encoders;
    std::vector<int> moments; ///< Empty: any moment up to `within`.
    int within = 250;         ///< Negative: no job is stopped.
};

// Starts out as a job that completed without being stopped, so `runStopped` only has to write what
// turned out differently. `name` points to string literals and needs no owner.
struct Outcome {
    const char* name = "completed";
    std::string failure;
    long long stopToReturnMs = -1;
    long long stopToReleaseMs = -1; ///< Until the host has let go of the manager, the session and the job.
};

// Swallows what the library reports, so that standard output carries just the lines that
// `stopping` and `report` write.
class QuietNotifier final : public Vantrel::IEventNotifier {
    void onProgress(const Vantrel::IProgress&, Vantrel::Core::Int64) override {}
    void onWarning(const Vantrel::IWarning&) override {}
    void onStateUpdate(const Vantrel::ProcessingState&) override {}
    void onMediaAssetLocationChanged(const Vantrel::FileBasedAsset&) override {}
};

// Gives job 7 in folder "out" the path "out/job7.mxf" for OP1a and edits, "out/job7" for OP-Atom
// and IMF packages, and "out/job7_%d.wav" for Wave. The job number keeps the outputs of a campaign
// apart, and `removeOutput` recognises the Wave form by its "%d".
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
    // Built on the first call and kept until the process ends, so the reference that is returned
    // stays valid across jobs and library cycles.
    static const Vantrel::UserProductInfo info(L"Vantrel", L"stopping", L"stopping",
                                               {1, 0, 0, 0, Vantrel::ProductVersion::RELEASE_RELEASED},
                                               L"5c8e2f41-7a3d-4b96-a0e5-2d9f61b7c384");
    return info;
}

// Expects the file at `output` to exist, as an edit changes it in place: `setUpJob` copies INPUT
// there first.
void setUpEdit(Vantrel::JobDefinition& job, const std::string& output)
{
    Vantrel::IInFileEditTargetAsset& edited = job.setupInFileEditTarget(product());
    edited.assetKind(Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    edited.pushBackMediaFilePath(location(output).c_str());
    edited.setEditStartPosition({0, 1});
}

/// Host samples: each track's units, pulled from INPUT by a job of its own, and the description that they came with.
struct Samples final : public Vantrel::IMediaAssetDescriptionListener {
    void onMediaAssetDescriptionUpdated(const unsigned char* data, std::size_t size) override
    {
        // The newest description replaces the earlier one, but the readers are started on the
        // first call alone. A second set would pull from the same tracks and mix their units.
        description.assign(reinterpret_cast<const char*>(data), size);
        if (!readers.empty())
            return;
        // Sized before any reader starts. Each thread appends to the vector of its own track, so
        // no lock is needed as long as the outer vector is not resized while they run.
        units.resize(asset->trackCount());
        for (std::size_t track = 0; track < units.size(); ++track) {
            readers.emplace_back([this, source = asset->trackSource(track), track] {
                // Ends when the source has no further unit to give, which ends the thread too.
                while (const auto unit = source->readUnit())
                    units[track].push_back(*unit);
            });
        }
    }

    // Set by `pulled` before the run starts, because the callback reads the number of tracks and
    // their sources through it. It is not used once the pull is over.
    Vantrel::ISampleBasedPullOutputAsset* asset = nullptr;
    std::string description;
    std::vector<std::jthread> readers;
    std::vector<std::vector<QVElementUnit>> units;
};

// Runs a complete job in the calling thread, while the readers started by the callback collect the
// units. The result holds all of INPUT's units in memory, so that many push jobs can share it;
// `stopping` fetches it outside the timed part of a job. Any ending other than completion is
// thrown as an error, as a partial set would make the push jobs meaningless.
std::shared_ptr<Samples> pulled(const std::string& input)
{
    auto samples = std::make_shared<Samples>();
    Vantrel::JobDefinition job;
    Vantrel::FileBasedAsset& source = job.setupFileBasedInput();
    source.assetKind(Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    source.pushBackMediaFilePath(location(input).c_str());
    samples->asset = &job.setupSampleBasedPullTarget(Vantrel::Core::SharedPtr<Samples>(samples.get(), false));
    // Declared before the manager that is given its address, so it is destroyed after it.
    QuietNotifier notifier;
    Vantrel::IOFactory& factory = Vantrel::IOFactory::getInstance();
    const Vantrel::MediaSession_ptr session = factory.createMediaSession(job);
    const Vantrel::ChainManager_ptr manager = factory.createChainManager(*session, L"pull");
    manager->setEventNotifier(&notifier, 60'000, 100);
    if (manager->run() != ChainManager::CONVERSION_COMPLETED)
        throw std::runtime_error("the units of " + input + " could not be pulled");
    // Destroying a `std::jthread` joins it, so after this line no thread is still appending and
    // `units` can be read without a lock.
    samples->readers.clear();
    return samples;
}

/// Writes the units into the job's sinks, each track on a thread of its own, from the moment the job is set up; a
/// job that is stopped closes the sinks, and the writes after that are dropped.
class Pusher {
public:
    // Registers the push input with the job, which takes the place of the file input that
    // `setUpJob` sets for the other kinds. It needs the description that came with the units, so
    // `samples` must be filled already. Both the job and the samples are kept by reference and
    // must outlive this object.
    Pusher(Vantrel::JobDefinition& job, const Samples& samples)
        : m_sinks(job.setupSampleBasedPushInput(reinterpret_cast<const unsigned char*>(samples.description.data()),
                                                samples.description.size())),
          m_samples(samples)
    {
    }

    // To be called once, after the job has its target. The sinks are fetched here in the calling
    // thread; the writers then refer to the units without copying the vectors.
    void start()
    {
        for (std::size_t track = 0; track < m_samples.units.size(); ++track) {
            m_writers.emplace_back([sink = m_sinks.trackSink(track), &units = m_samples.units[track]] {
                try {
                    for (const QVElementUnit& unit : units)
                        sink->writeUnit(unit);
                    // Reached once all units of the track are written, and tells the job that the
                    // track has no more.
                    sink->close();
                } catch (const Vantrel::Exceptions::BaseException&) {
                    // The job ended, and closed the sink.
                }
            });
        }
    }

private:
    Vantrel::ISampleBasedPushInputAsset& m_sinks;
    const Samples& m_samples;
    // Declared last and so destroyed first: the threads are joined while the references they were
    // started from are still in place.
    std::vector<std::jthread> m_writers;
};

/// A master clip is its AAF and the atoms beside it, a composition its AAF, and a package its composition and its
/// asset map.
void setUpDocumentedInput(Vantrel::FileBasedAsset& source, Input input, const std::string& path)
{
    // A composition is named by its AAF alone, so no folder is searched for media.
    if (input == Input::Sequence) {
        source.metaFilePath(location(path).c_str());
        return;
    }
    // "--package" names the folder itself, while the clip options name an AAF file whose folder is
    // searched. For "media/clip.aaf" that is "media".
    const std::filesystem::path folder =
        input == Input::Package ? std::filesystem::path(path) : std::filesystem::path(path).parent_path();
    if (input != Input::Package)
        source.metaFilePath(location(path).c_str());
    // For a clip, every file ending in ".mxf" in the folder is taken as one of its atoms, so the
    // folder should hold no other MXF files. For a package, a file starting with "CPL_" becomes
    // the composition and "ASSETMAP.xml" the media path; an MXF file there is not added, because
    // the condition looks at the extension for clips only.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (input == Input::Package && name.starts_with("CPL_"))
            source.metaFilePath(location(entry.path().string()).c_str());
        else if (input == Input::Package ? name == "ASSETMAP.xml" : entry.path().extension() == ".mxf")
            source.pushBackMediaFilePath(location(entry.path().string()).c_str());
    }
}

// Sets the input, then the target, then the templates and cuts that the kind calls for. It also
// touches the disk: an edit gets its copy of the input and an IMF job its folder, both before the
// library is asked to run.
void setUpJob(Vantrel::JobDefinition& job, const std::string& input, const Plan& plan, const std::string& output)
{
    // A push job has its input already, from the `Pusher` that `runStopped` creates before calling
    // this.
    if (plan.kind != Kind::Push) {
        Vantrel::FileBasedAsset& source = job.setupFileBasedInput();
        const KindInput* read = inputOf(plan.kind);
        source.assetKind(read ? read->assetKind : Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
        // The long GOPs of "--hd" are in a plain MXF file although the kind has an entry in the
        // table, so they take the other branch.
        if (read && read->input != Input::HD)
            setUpDocumentedInput(source, read->input, input);
        else
            source.pushBackMediaFilePath(location(input).c_str());
    }
    if (plan.kind == Kind::Edit) {
        // Overwriting lets a campaign run again into the same folder; without it the copy would
        // throw on a file left by an earlier cancelled edit.
        std::filesystem::copy_file(input, output, std::filesystem::copy_options::overwrite_existing);
        setUpEdit(job, output);
        // An edit has its target from `setUpEdit` and must not get a second one below.
        return;
    }
    if (plan.kind == Kind::IMF)
        std::filesystem::create_directories(output);

    // Indexed by `Target`, in its order. The fourth entry, for `InPlace`, just holds the position,
    // since edits have returned by now; without it `IMFPackage`, with the value 4, would read past
    // the end.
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
        target.videoTemplate(plan.encoder->label);
        target.audioTemplate(L"PCM");
    }
    if (plan.kind == Kind::Sequence) {
        target.videoTemplate(L"IMX 50 - 576i/25");
        target.audioTemplate(L"PCM");
    }
    // This cut is made in INPUT, and its points lie on whole seconds, unlike those of the cuts
    // below that are placed inside a GOP.
    if (plan.kind == Kind::Cut)
        job.setCutInfo(Vantrel::Core::makeShared<Vantrel::InputMediaCut>(Vantrel::Core::Rational{1, 1},
                                                                         Vantrel::Core::Rational{2, 1}));
    // From the seventh picture of a GOP of 12 with two B pictures, to a B picture: pre-charge and roll-out.
    if (plan.kind == Kind::GOPCut || plan.kind == Kind::ClipCut)
        job.setCutInfo(Vantrel::Core::makeShared<Vantrel::InputMediaCut>(Vantrel::Core::Rational{7, 25},
                                                                         Vantrel::Core::Rational{2, 1}));
}

/// Stops the run at the planned moment. Before the run has begun the manager refuses, so it is asked again.
class Stopper {
public:
    // Starts the clock for the delay at once, so it is to be created right before `run`. The plan
    // is copied into the thread, but the manager is referred to and must outlive the stopper.
    // `runEnded` has to be called before destruction, because a `std::thread` that is destroyed
    // without being joined ends the process.
    Stopper(ChainManager& manager, const Plan& plan) : m_thread([this, &manager, plan] { stopAt(manager, plan); }) {}

    /// Called when the run has returned; gives the moment of the stop, if it came while the run was going on.
    std::optional<Clock::time_point> runEnded()
    {
        {
            // Waits here while a call of `abort` or `cancel` is in progress, as `stopAt` makes it
            // with the lock held. The manager can therefore not be released in the middle of that
            // call.
            const std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        // Cuts a remaining delay short: a job that completes after 40 ms with a stop planned at
        // 200 ms does not wait for the other 160.
        m_changed.notify_all();
        m_thread.join();
        // Read without the lock, which is fine after the join, as the thread that wrote it has
        // ended.
        return m_stoppedAt;
    }

private:
    void stopAt(ChainManager& manager, const Plan& plan)
    {
        std::unique_lock lock(m_mutex);
        if (plan.stop == Stop::None) {
            m_changed.wait(lock, [this] { return m_ended; });
            return;
        }
        // True means that the run ended before the planned moment; there is nothing left to stop
        // and `m_stoppedAt` stays empty.
        if (m_changed.wait_for(lock, plan.delay, [this] { return m_ended; }))
            return;
        while (!m_ended) {
            try {
                // Taken before the call, so that the time spent inside `abort` or `cancel` counts
                // towards the stop.
                m_stoppedAt = Clock::now();
                if (plan.stop == Stop::Abort)
                    manager.abort();
                else
                    manager.cancel();
                return;
            } catch (const Vantrel::Exceptions::OperationNotAllowed&) {
                // A refused stop is none, so its moment is dropped; the next attempt records its
                // own.
                m_stoppedAt.reset();
                // Waiting gives up the lock for a moment, which lets `runEnded` set `m_ended` and
                // end this loop if the run finishes before a stop is accepted.
                m_changed.wait_for(lock, std::chrono::milliseconds(1), [this] { return m_ended; });
            } catch (const Vantrel::Exceptions::BaseException&) {
                return; // The run has ended already.
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ended = false;
    std::optional<Clock::time_point> m_stoppedAt;
    // Declared last because the thread starts in the constructor and uses the members above at
    // once; they have to be initialised before it.
    std::thread m_thread;
};

// Cuts off fractions, so a stop that took 0.9 ms is told as 0. That remains distinct from the -1
// of a job that was not stopped.
long long millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// Runs one job from setup to release and times it. `samples` is given for a push job and null for
// the others. Library exceptions thrown by `run` become the outcome "failed", so the campaign goes
// on; those thrown while the job is being set up reach the caller.
Outcome runStopped(const std::string& input, const Plan& plan, const std::string& output, Vantrel::Core::Int64 wait,
                   const Samples* samples)
{
    Outcome outcome;
    std::optional<Clock::time_point> stoppedAt;
    Clock::time_point returnedAt;
    {
        // The inner scope is what makes the release measurable: at its end the stopper, the
        // manager, the session, the pusher and the job are destroyed, in that order, and only then
        // is the clock read for `stopToReleaseMs`.
        Vantrel::JobDefinition job;
        std::optional<Pusher> pusher;
        if (samples)
            pusher.emplace(job, *samples);
        setUpJob(job, input, plan, output);
        // The writers start when the job has both input and target, but before the session exists,
        // so units may be on their way before `run` is called.
        if (pusher)
            pusher->start();
        QuietNotifier notifier;
        Vantrel::IOFactory& factory = Vantrel::IOFactory::getInstance();
        const Vantrel::MediaSession_ptr session = factory.createMediaSession(job);
        const Vantrel::ChainManager_ptr manager = factory.createChainManager(*session, L"stopping");
        manager->setEventNotifier(&notifier, wait, 100);

        // Created before `run`, which keeps this thread until the job is over. A short delay may
        // thus pass before the run has begun, the case that `stopAt` handles by trying again.
        Stopper stopper(*manager, plan);
        try {
            if (manager->run() != ChainManager::CONVERSION_COMPLETED)
                outcome.name = "aborted";
        } catch (const Vantrel::Exceptions::BaseException& failure) {
            outcome.name = "failed";
            outcome.failure = narrow(failure.message());
        }
        // Read before `runEnded`, which may wait for the lock and the join; that time must not be
        // added to the job's.
        returnedAt = Clock::now();
        stoppedAt = stopper.runEnded();
    }
    // A stop made as the run was returning came too late to count.
    if (stoppedAt && *stoppedAt <= returnedAt) {
        // With a stop at 120 ms, a return at 150 ms and the last release at 210 ms, the two values
        // are 30 and 90.
        outcome.stopToReturnMs = millisecondsBetween(*stoppedAt, returnedAt);
        outcome.stopToReleaseMs = millisecondsBetween(*stoppedAt, Clock::now());
    }
    return outcome;
}

// A path without "%d" names a file or a folder, and `remove_all` handles both; it also accepts a
// path that does not exist, as after a job that was stopped before it wrote anything.
void removeOutput(const std::string& output)
{
    const std::filesystem::path path(output);
    if (output.find("%d") == std::string::npos) {
        std::filesystem::remove_all(path);
        return;
    }
    // Keeps the underscore before "%d", so the files of job 1 are matched by "job1_" and
    // "job10_1.wav" is left alone.
    const std::string stem = path.filename().string().substr(0, path.filename().string().find("%d"));
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        if (entry.path().filename().string().starts_with(stem))
            std::filesystem::remove(entry.path());
    }
}

void report(const std::string& point)
{
    // Measured before anything is printed, so that the figures do not include the output of this
    // line.
    const Bench::ProcessResources resources = Bench::processResources();
    std::cout << "resources " << point << " threads " << resources.threads << " descriptors " << resources.descriptors
              << " rss_kb " << resources.rssKb << " trimmed_rss_kb " << resources.trimmedRssKb << " heap_kb "
              << resources.heapKb << std::endl;
}

// The same seed and the same choices give the same jobs: `std::mt19937` is defined exactly by the
// standard, the braces fix the order of the draws, and remainders are used where the results of
// the standard distributions may differ between libraries. With `within` at 250 the remainder by
// 251 gives delays from 0 to 250 ms.
Plan planOf(std::mt19937& random, const Choices& choices)
{
    Plan plan{choices.kinds[random() % choices.kinds.size()], choices.targets[random() % choices.targets.size()],
              choices.stops[random() % choices.stops.size()],
              std::chrono::milliseconds(choices.moments.empty() ? random() % (std::max(choices.within, 0) + 1)
                                                                : choices.moments[random() % choices.moments.size()])};
    // Applied after the stop and the delay have been drawn, so the draws for the later jobs do not
    // shift: a campaign with "--within none" runs the same kinds and targets as a stopped one with
    // the same seed and lists.
    if (choices.within < 0)
        plan.stop = Stop::None;
    // The target was drawn all the same and is replaced here, which again keeps the number of
    // draws independent of the kind for these jobs.
    if (plan.kind == Kind::Edit)
        plan.target = Target::InPlace;
    if (plan.kind == Kind::IMF)
        plan.target = Target::IMFPackage;
    // The package's ProRes pictures go into no atom.
    if (plan.kind == Kind::Package && plan.target == Target::OpAtom)
        plan.target = Target::OP1a;
    if (plan.kind == Kind::Transcode) {
        plan.encoder = choices.encoders[random() % choices.encoders.size()];
        std::vector<Target> targets;
        std::ranges::copy_if(choices.targets, std::back_inserter(targets),
                             [&](Target target) { return takes(*plan.encoder, target); });
        // Draws again only if the first target does not suit the encoder. The list cannot be
        // empty, as `choicesOf` admits just encoders that take at least one of the chosen targets.
        if (!takes(*plan.encoder, plan.target))
            plan.target = targets[random() % targets.size()];
    }
    return plan;
}

// Splits at commas and keeps empty items: "a,b" gives "a" and "b", "a," gives "a" and an empty
// item, and an empty text gives one empty item. The loop runs up to and including the text's size
// to produce that last item.
std::vector<std::string> listed(const std::string& list)
{
    std::vector<std::string> items;
    for (std::size_t at = 0; at <= list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        items.push_back(list.substr(at, comma - at));
        at = comma + 1;
    }
    return items;
}

/// The kinds, targets and encoders that the command line keeps to, of those that its inputs allow.
Choices choicesOf(const CommandLine& commandLine, bool withHD, bool withIMF)
{
    // True also for kinds without an entry in `kindInputs`. IMF is one of them, which is why the
    // loop over the kinds tests for its input separately.
    const auto hasKindInput = [&](int kind) {
        const KindInput* read = inputOf(static_cast<Kind>(kind));
        return !read || commandLine.has(read->option);
    };
    const auto hasInput = [&](const Encoder& encoder) {
        return encoder.input == Input::SD || (encoder.input == Input::HD ? withHD : withIMF);
    };
    Choices choices;
    const std::string within = commandLine.value("--within", "250");
    // The value -1 stands for "none"; `planOf` checks it even when "--at" supplies the moments, so
    // "none" wins over a list.
    choices.within = within == "none" ? -1 : std::stoi(within);
    if (commandLine.has("--at")) {
        for (const std::string& moment : listed(commandLine.value("--at")))
            choices.moments.push_back(std::stoi(moment));
    }

    // Without the option, every one that the inputs allow.
    const auto isWanted = [&commandLine](const char* option, const std::string& name) {
        const std::vector<std::string> wanted = listed(commandLine.value(option));
        return !commandLine.has(option) || std::find(wanted.begin(), wanted.end(), name) != wanted.end();
    };
    for (int kind = 0; kind < kindCount; ++kind) {
        if (isWanted("--kinds", kindNames[kind]) && (kind != static_cast<int>(Kind::IMF) || withIMF) &&
            hasKindInput(kind))
            choices.kinds.push_back(static_cast<Kind>(kind));
    }
    for (const Stop stop : {Stop::Abort, Stop::Cancel}) {
        if (isWanted("--stops", stopNames[static_cast<int>(stop)]))
            choices.stops.push_back(stop);
    }
    for (const Target target : {Target::OP1a, Target::OpAtom, Target::Wave}) {
        if (isWanted("--targets", targetNames[static_cast<int>(target)]))
            choices.targets.push_back(target);
    }
    // Comes after the targets, because an encoder is kept only if it takes one of those already
    // chosen.
    for (const Encoder& encoder : encoders) {
        const bool hasTarget =
            std::ranges::any_of(choices.targets, [&](Target target) { return takes(encoder, target); });
        if (isWanted("--encoders", encoder.name) && hasInput(encoder) && hasTarget)
            choices.encoders.push_back(&encoder);
    }
    // An item that matched nothing leaves the result shorter than the list, and so does a name
    // given twice: "cut,cut" yields one kind for two items and is refused. As `listed` gives at
    // least one item, passing this check also means that the result is not empty. The checks below
    // work the same way.
    if (commandLine.has("--kinds") && choices.kinds.size() != listed(commandLine.value("--kinds")).size())
        throw UsageError("--kinds names a kind that is unknown or has no input");
    if (commandLine.has("--stops") && choices.stops.size() != listed(commandLine.value("--stops")).size())
        throw UsageError("--stops names a stop other than abort and cancel");
    if (commandLine.has("--targets") && choices.targets.size() != listed(commandLine.value("--targets")).size())
        throw UsageError("--targets names a target other than op1a, opatom and wave");
    if (commandLine.has("--encoders") && choices.encoders.size() != listed(commandLine.value("--encoders")).size())
        throw UsageError("--encoders names an encoder that is unknown, whose input is not given or that takes none of "
                         "the --targets");
    // `planOf` takes a remainder by the number of encoders for a transcode, so that kind must not
    // stay without one.
    if (choices.encoders.empty())
        std::erase(choices.kinds, Kind::Transcode);
    if (choices.kinds.empty())
        throw UsageError("no kind of job is left to run");
    return choices;
}

std::string kindOf(const Plan& plan)
{
    const std::string kind = kindNames[static_cast<int>(plan.kind)];
    return plan.encoder ? kind + "-" + plan.encoder->name : kind;
}

ExitStatus stopping(CommandLine commandLine)
{
    // Takes FOLDER off the paths first, so that INPUT is the one that has to remain.
    const std::string folder = commandLine.takeOutput();
    if (commandLine.paths().size() != 1)
        throw UsageError("one INPUT is needed");
    const std::string input = commandLine.paths().front();
    const std::string imfInput = commandLine.value("--imf");
    const std::string hdInput = commandLine.value("--hd");
    const int jobs = std::stoi(commandLine.value("--jobs", "100"));
    const Choices choices = choicesOf(commandLine, !hdInput.empty(), !imfInput.empty());
    const int cycles = std::max(1, std::stoi(commandLine.value("--cycles", "1")));
    std::mt19937 random(static_cast<std::mt19937::result_type>(std::stoul(commandLine.value("--seed", "1"))));
    std::filesystem::create_directories(folder);

    // Inputs that were not given are entered too, without a usable path. They are not read, since
    // `choicesOf` has left out the kinds and encoders that need them.
    const std::map<Input, std::string> inputs{{Input::SD, input},
                                              {Input::HD, hdInput},
                                              {Input::ProgressiveHD, imfInput},
                                              {Input::Clip, commandLine.value("--clip")},
                                              {Input::HDClip, commandLine.value("--hd-clip")},
                                              {Input::Sequence, commandLine.value("--sequence")},
                                              {Input::Package, commandLine.value("--package")}};
    // Fetched by the first push job of a library cycle, shared by the later ones and dropped when
    // the cycle ends.
    std::shared_ptr<Samples> samples;

    // Measured before the library is first started, as the base line for the later points.
    report("start");
    std::optional<Library> library;
    for (int job = 0; job < jobs; ++job) {
        // True for the first job and for the first after each shutdown, so a cycle begins with the
        // job that needs it.
        if (!library)
            library.emplace(commandLine);
        const Plan plan = planOf(random, choices);
        const std::string output = outputOf(plan, folder, job);
        const KindInput* read = inputOf(plan.kind);
        // The order of the tests matters little to the result, as at most one applies: IMF has no
        // entry in the table, and kinds with an entry have no encoder. Rewraps, cuts, edits and
        // pushes fall through to INPUT.
        const Input from = plan.kind == Kind::IMF ? Input::ProgressiveHD
                           : read                 ? read->input
                           : plan.encoder         ? plan.encoder->input
                                                  : Input::SD;
        if (plan.kind == Kind::Push && !samples)
            samples = pulled(input);
        const Outcome outcome = runStopped(inputs.at(from), plan, output, commandLine.hangInterval(),
                                           plan.kind == Kind::Push ? samples.get() : nullptr);
        std::cout << job << ' ' << kindOf(plan) << ' ' << targetNames[static_cast<int>(plan.target)] << ' '
                  << stopNames[static_cast<int>(plan.stop)] << ' ' << plan.delay.count() << ' ' << outcome.name << ' '
                  << outcome.stopToReturnMs << ' ' << outcome.stopToReleaseMs << ' ' << output;
        // Follows the OUTPUT field after " # ", so the fields before it keep their places whether
        // or not the job failed.
        if (!outcome.failure.empty())
            std::cout << " # " << outcome.failure;
        std::cout << std::endl;
        // Goes by the plan and not by the outcome: a job that completed before its planned cancel
        // keeps its output too.
        if (plan.stop != Stop::Cancel)
            removeOutput(output);

        // The last cycle takes what is left over.
        const int cycle = job * cycles / jobs;
        if (job + 1 == jobs || (job + 1) * cycles / jobs != cycle) {
            // The units are the library's, and go before it.
            samples.reset();
            library.reset();
            // The names count from one, so the cycle with index 1 is told as "cycle-2"; the first
            // has the name "warm" instead.
            report(cycle == 0 ? "warm" : "cycle-" + std::to_string(cycle + 1));
        }
    }
    report("end");
    return Completed;
}

} // namespace

// The command line is parsed inside the callback, so that a `UsageError` from there or from
// `stopping` passes through `reportFailures`, which has the usage text.
int main(int argc, char** argv)
{
    return reportFailures(usage, [&] {
        return stopping(CommandLine(argc, argv,
                                    {"--seed", "--jobs", "--within", "--at", "--kinds", "--targets", "--stops",
                                     "--encoders", "--hd", "--cycles", "--imf", "--wait", "--settings", "--verbose",
                                     "--clip", "--hd-clip", "--sequence", "--package"}));
    });
}
