#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/Probe.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Features.h>
#include <Vantrel/ProcessingState.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

// The short form of the stopping campaign (scripts/stopping): every kind of job, stopped by abort or cancel at a
// seeded moment, returns as aborted or completed, and a cancelled OP1a file is valid.

namespace {

using namespace TestSupport;
using namespace Vantrel;
namespace Features = Utilities::Features;

enum class Kind { Rewrap, Transcode, Cut };
enum class Stop { Abort, Cancel };

struct Target {
    const char* name;
    AssetKind kind;
    const char* output;
};

constexpr Target targets[] = {
    {"OP1a", AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, "out.mxf"},
    {"OpAtom", AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, "Clip01"},
    {"Wave", AssetKind::WAVE_MEDIA_ASSET, "out_%d.wav"},
};

/// Stops the run once it has reported progress a given number of times.
class Stopper {
public:
    Stopper(HostJob& job, Stop stop, int reports) : m_reports(reports)
    {
        job.afterProgress = [this] {
            const std::lock_guard lock(m_mutex);
            ++m_seen;
            m_changed.notify_all();
        };
        m_thread = std::thread([this, &manager = job.manager(), stop] { stopWhenDue(manager, stop); });
    }

    void runEnded()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    void stopWhenDue(ChainProcessing::ChainManager& manager, Stop stop)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ended || m_seen >= m_reports; });
        while (!m_ended) {
            try {
                stop == Stop::Abort ? manager.abort() : manager.cancel();
                return;
            } catch (const Exceptions::OperationNotAllowed&) {
                // A report can come before the run has begun.
                m_changed.wait_for(lock, std::chrono::milliseconds(1));
            }
        }
    }

    const int m_reports;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_seen = 0;
    bool m_ended = false;
    std::thread m_thread;
};

/// What the transcodes code their pictures to: IMX lanes take pictures in turn, ProRes lanes whichever is next.
struct Transcode {
    const wchar_t* label;
    bool intoOpAtom;
};

constexpr Transcode transcodes[] = {{L"IMX 50 - 576i/25", true}, {L"ProRes 422-HQ", false}};

TEST(StoppedJobs, ReturnAsAbortedOrCompletedAndACancelledOP1aFileIsValid)
{
    const std::string source = op1aClip({.coding = ClipCoding::DV25, .frames = 100, .channels = 2});
    std::mt19937 random(26);
    struct Case {
        Kind kind;
        const Transcode* transcode;
    };
    std::vector<Case> cases{{Kind::Rewrap, nullptr}, {Kind::Cut, nullptr}};
    for (const Transcode& transcode : transcodes)
        cases.push_back({Kind::Transcode, &transcode});
    for (const auto& [kind, transcode] : cases) {
        for (const Target& target : targets) {
            if (transcode && target.kind == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET && !transcode->intoOpAtom)
                continue;
            for (const Stop stop : {Stop::Abort, Stop::Cancel}) {
                // None means as soon as the manager takes it, while the chain is still being set up.
                const int reports = static_cast<int>(random() % 5);
                SCOPED_TRACE(testing::Message()
                             << "kind " << static_cast<int>(kind)
                             << (transcode ? " to " + narrow(transcode->label) : "") << ", " << target.name << ", "
                             << (stop == Stop::Abort ? "abort" : "cancel") << " after " << reports << " reports");
                const TempDirectory folder;
                const std::string output = folder.file(target.output);
                HostJob job(source, output);
                job.target().assetKind(target.kind);
                if (target.kind == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET)
                    job.target().metaFilePath(wide(output).c_str());
                if (transcode) {
                    job.target().videoTemplate(transcode->label);
                    job.target().audioTemplate(L"PCM");
                }
                if (kind == Kind::Cut)
                    job.cut({1, 1}, {2, 1});

                Stopper stopper(job, stop, reports);
                try {
                    job.run();
                } catch (const Exceptions::BaseException& failure) {
                    ADD_FAILURE() << "the job failed: " << narrow(failure.message());
                }
                stopper.runEnded();
                if (target.kind == AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET && stop == Stop::Cancel)
                    expectDecodableMxf(output);
            }
        }
    }
}

TEST(StoppedJobs, ACancelAtTheStartLeavesAValidOP1aFile)
{
    // Asked again at once until the manager takes it, the cancel lands while the chain is still being set up. The
    // file holds what the target took while it was set up, at least a frame, and says so.
    const std::string source = op1aClip({.coding = ClipCoding::DV25, .frames = 100, .channels = 2});
    for (const Kind kind : {Kind::Rewrap, Kind::Transcode}) {
        SCOPED_TRACE(kind == Kind::Rewrap ? "rewrap" : "transcode");
        const TempDirectory folder;
        const std::string output = folder.file("out.mxf");
        HostJob job(source, output);
        if (kind == Kind::Transcode) {
            job.target().videoTemplate(L"IMX 50 - 576i/25");
            job.target().audioTemplate(L"PCM");
        }
        job.cancelAtOnce();

        expectDecodableMxf(output);
        const std::string frames = probe(output, "stream=nb_read_frames", "-count_frames -select_streams v:0");
        EXPECT_EQ(probe(output, "stream=duration_ts", "-select_streams v:0"), frames);
        EXPECT_GE(std::stoi(frames), 1);
    }
}

TEST(StoppedJobs, ACancelWhileALongGOPTranscodeWaitsForItsFirstPictureEndsTheReadingAtOnce)
{
    // x264 gives its first picture, which the target is described from, only once it has been given some forty more
    // or its input has ended, and the recording has paused after 25. The cancel ends the reading between edit units,
    // and with it the encoder's input, rather than waiting for the recording to go on.
    const TempDirectory folder;
    const std::string whole = readFile(op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 250, .channels = 2}));
    writeFile(folder.file("recording.mxf"), whole.substr(0, whole.size() / 10));
    const std::string output = folder.file("out.mxf");
    HostJob job(folder.file("recording.mxf"), output);
    job.target().videoTemplate(L"AVC-LongG G50 - 1080i/25");
    job.target().audioTemplate(L"PCM");
    job.cancelAtOnce();
    expectDecodableMxf(output);
    EXPECT_GE(std::stoi(probe(output, "stream=nb_read_frames", "-count_frames -select_streams v:0")), 1);
}

/// A recording of which a third has been written as the job starts; the writer keeps it open.
struct RecordingEnd {
    const char* name;
    bool footerFollows; ///< The rest, footer and all, comes soon after; otherwise nothing more.
};

class RecordingThatEnds : public testing::TestWithParam<RecordingEnd> {};

TEST_P(RecordingThatEnds, HoldsTheSetUpOfALongGOPTranscodeOnlyWhereItStallsAndThenSaysSo)
{
    // x264 gives the first picture, which the target is described from, once it has been given some forty more or its
    // input has ended; the recording holds thirty. A footer ends it at once: the job completes and hears of no stall,
    // though the recording pauses for longer than the hang interval before its writer closes it. Without one, the job
    // waits for the hang interval, tells the host of the stall, and fails for the essence that the file promises.
    const RecordingEnd& end = GetParam();
    const TempDirectory folder;
    const std::string whole = readFile(op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 30, .channels = 2}));
    std::ofstream recording(folder.file("recording.mxf"), std::ios::binary);
    recording.write(whole.data(), static_cast<std::streamsize>(whole.size() / 3)).flush();
    std::jthread writer([&] {
        if (!end.footerFollows)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        recording.write(whole.data() + whole.size() / 3, static_cast<std::streamsize>(whole.size() - whole.size() / 3))
            .flush();
    });
    const std::string output = folder.file("out.mxf");
    HostJob job(folder.file("recording.mxf"), output);
    job.hangInterval = 4000;
    job.target().videoTemplate(L"AVC-LongG G50 - 1080i/25");
    job.target().audioTemplate(L"PCM");

    const auto inputStalls = [&job] {
        return std::ranges::count_if(job.states, [](int state) {
            return state == ProcessingState::STALLED_IN_ASSET_INFO_EXTRACTION ||
                   state == ProcessingState::STALLED_IN_READER_DURING_PRELOADING;
        });
    };
    if (end.footerFollows) {
        job.complete();
        EXPECT_EQ(inputStalls(), 0);
        EXPECT_EQ(probe(output, "stream=nb_read_frames", "-count_frames -select_streams v:0"), "30");
    } else {
        EXPECT_THROW_MESSAGE(job.run(), Exceptions::NotEnoughData, L"ms when the job stopped waiting for it.");
        EXPECT_EQ(inputStalls(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Footers, RecordingThatEnds,
                         testing::Values(RecordingEnd{"WithItsFooter", true}, RecordingEnd{"WithoutOne", false}),
                         [](const testing::TestParamInfo<RecordingEnd>& info) { return std::string(info.param.name); });

TEST(StoppedJobs, AStallInTheSetUpAfterTheSourceHasLostEssenceFailsForTheLoss)
{
    // Half a file, which never grows, into an encoder whose start takes longer than three hang intervals: the source
    // stops waiting and reads what there is while the encoder is still being set up, and the stall of that layer
    // aborts the set-up. The job lost essence all the same, and says so as it does where the stall comes later; it is
    // no cancel. On a busy machine the stall may end the set-up before the source has read to the end: the source
    // then tells of no loss, the stall's abort stands, and the job is tried again.
    const TempDirectory folder;
    const std::string whole = readFile(op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 30, .channels = 2}));
    writeFile(folder.file("growing.mxf"), whole.substr(0, whole.size() / 2));
    bool failedForTheLoss = false;
    for (unsigned attempt = 0; attempt < 5 && !failedForTheLoss; ++attempt) {
        HostJob job(folder.file("growing.mxf"), folder.file("out" + std::to_string(attempt) + ".mxf"));
        job.hangInterval = 20;
        job.target().videoTemplate(L"AVC-Intra 100 - 1080i/25");
        try {
            job.run();
        } catch (const Exceptions::NotEnoughData& thrown) {
            EXPECT_PRED_FORMAT2(testing::IsSubstring, L"ms when the job stopped waiting for it.",
                                std::wstring(thrown.message()));
            failedForTheLoss = true;
            continue;
        }
        EXPECT_THAT(job.warnings, testing::Not(testing::Contains(testing::HasSubstr(L"ends early"))))
            << "the source told of its loss, and the job returned as aborted";
    }
    EXPECT_TRUE(failedForTheLoss);
}

TEST(StoppedJobs, ACancelAfterTheSourceHasStoppedWaitingForGrowthLeavesTheLossReported)
{
    // Half a file, which never grows: once it has not grown for a hang interval, the source stops waiting and the
    // run ends with what there is, which is less than the file promises. The cancel comes as the host hears of the
    // stall, after that decision. The interval is long enough for the target to have taken what the source gave by
    // then: with units in its queue, the stall would be told as one in no layer that can be named, not the reader.
    const TempDirectory folder;
    const std::string whole = readFile(op1aClip({.coding = ClipCoding::DV25, .frames = 50, .channels = 2}));
    writeFile(folder.file("growing.mxf"), whole.substr(0, whole.size() / 2));
    const std::string output = folder.file("out.mxf");
    HostJob job(folder.file("growing.mxf"), output);
    job.hangInterval = 1000;
    bool cancelled = false;
    job.afterState = [&] {
        if (cancelled || job.states.back() != ProcessingState::STALLED_IN_READER)
            return;
        cancelled = true;
        std::thread([&manager = job.manager()] { manager.cancel(); }).join();
    };
    EXPECT_THROW_MESSAGE(job.run(), Exceptions::NotEnoughData, L"edit units");
    EXPECT_TRUE(cancelled);
    expectDecodableMxf(output);
    EXPECT_GT(std::stoi(probe(output, "stream=nb_read_frames", "-count_frames -select_streams v:0")), 0);
}

/// Cancels the run once the target has written a number of edit units, and tells how many it had written then. The
/// cancel is made while the progress report is being delivered, from a thread that the report waits for: the chain's
/// threads wait at their next report meanwhile, so the target can write no more than the units it had in hand.
class CancelAfter {
public:
    CancelAfter(HostJob& job, std::uint64_t units)
    {
        job.afterProgress = [this, &job, units] {
            if (m_writtenAtCancel || job.progress.back() < units)
                return;
            m_writtenAtCancel = job.progress.back();
            m_cancelledAt = std::chrono::steady_clock::now();
            std::thread([&manager = job.manager()] { manager.cancel(); }).join();
        };
    }

    /// How many had been written when the cancel was made; none if the run ended first.
    const std::optional<std::uint64_t>& writtenAtCancel() const { return m_writtenAtCancel; }
    std::chrono::steady_clock::time_point cancelledAt() const { return m_cancelledAt; }

private:
    std::optional<std::uint64_t> m_writtenAtCancel;
    std::chrono::steady_clock::time_point m_cancelledAt;
};

/// A copy of a file that grows as a recording does: half of it at once, then a hundredth every 50 ms, but never the
/// last tenth. A job that reads it cannot end before it is stopped, and one that has read all there is reports its
/// progress again once the file has grown.
class GrowingCopy {
public:
    GrowingCopy(const std::string& from, const std::string& to) : m_bytes(readFile(from)), m_out(to, std::ios::binary)
    {
        m_out.write(m_bytes.data(), static_cast<std::streamsize>(m_bytes.size() / 2)).flush();
        m_thread = std::thread([this] { grow(); });
    }

    ~GrowingCopy()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    void grow()
    {
        const std::size_t step = m_bytes.size() / 100;
        std::unique_lock lock(m_mutex);
        for (std::size_t at = m_bytes.size() / 2; at + step < m_bytes.size() * 9 / 10; at += step) {
            if (m_changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stopped; }))
                return;
            m_out.write(m_bytes.data() + at, static_cast<std::streamsize>(step)).flush();
        }
    }

    const std::string m_bytes;
    std::ofstream m_out;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopped = false;
    std::thread m_thread;
};

/// The duration of each stream of each file, in seconds as ffprobe gives it.
std::vector<std::string> streamDurations(const std::vector<std::string>& files)
{
    std::vector<std::string> durations;
    for (const std::string& file : files) {
        std::istringstream values(probe(file, "stream=duration"));
        for (std::string value; values >> value;)
            durations.push_back(value);
    }
    return durations;
}

/// The files of the folder with the extension, in order.
std::vector<std::string> filesIn(const std::string& folder, const std::string& extension)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == extension)
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(StoppedJobs, AnAbortAtTheStartLeavesNoOpAtomClipThatHoldsNothing)
{
    // Made at the first progress report, the abort lands once the atoms are open and before every track has a unit.
    // An atom of no units, or an AAF of a clip that lasts nothing, would look like a clip to a host that finds it:
    // the clip is either there with units on every track or gone, and the result names only files that are there.
    const std::string source = op1aClip({.coding = ClipCoding::DV25, .frames = 100, .channels = 2});
    for (const Kind kind : {Kind::Rewrap, Kind::Transcode}) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            SCOPED_TRACE(testing::Message()
                         << (kind == Kind::Rewrap ? "rewrap" : "transcode") << ", attempt " << attempt);
            const TempDirectory folder;
            const std::string clip = folder.file("Clip01");
            std::vector<std::string> listed;
            {
                HostJob job(source, clip);
                job.target().assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
                job.target().metaFilePath(wide(clip).c_str());
                if (kind == Kind::Transcode) {
                    job.target().videoTemplate(L"IMX 50 - 576i/25");
                    job.target().audioTemplate(L"PCM");
                }
                bool aborted = false;
                job.afterProgress = [&] {
                    if (aborted)
                        return;
                    aborted = true;
                    std::thread([&manager = job.manager()] { manager.abort(); }).join();
                };
                try {
                    EXPECT_EQ(job.run(), HostJob::Result::CONVERSION_ABORTED);
                } catch (const Exceptions::BaseException& failure) {
                    ADD_FAILURE() << "the job failed: " << narrow(failure.message());
                }
                listed = job.writtenFiles();
            }
            // The job is gone, and with it the target, which finishes or removes its files as it goes.
            for (const std::string& file : listed)
                EXPECT_TRUE(std::filesystem::is_regular_file(file)) << "the result names " << file;
            const std::vector<std::string> atoms =
                std::filesystem::exists(clip) ? filesIn(clip, ".mxf") : std::vector<std::string>{};
            const bool hasAAF = std::filesystem::exists(clip + "/Clip01.aaf");
            if (atoms.empty()) {
                EXPECT_FALSE(hasAAF);
                std::vector<std::string> left;
                if (std::filesystem::exists(clip)) {
                    for (const auto& entry : std::filesystem::directory_iterator(clip))
                        left.push_back(entry.path().filename().string());
                }
                EXPECT_THAT(left, testing::IsEmpty()) << "left in the clip";
                EXPECT_THAT(listed, testing::IsEmpty());
                continue;
            }
            EXPECT_TRUE(hasAAF);
            for (const std::string& atom : atoms) {
                try {
                    EXPECT_GT(std::stod(probe(atom, "stream=duration")), 0) << atom;
                } catch (const std::exception& failure) {
                    ADD_FAILURE() << atom << " cannot be read: " << failure.what();
                }
            }
        }
    }
}

/// The value of an XPath over local names.
std::string xpath(const std::string& file, const std::string& expression)
{
    return outputOf("xmllint --nonet --xpath " + shellQuoted("string(" + expression + ")") + " " + shellQuoted(file));
}

/// Twelve seconds of HD ProRes whose sound tracks name the physical source tracks, which IMF sound track files need
/// for their channel labels.
std::string namedProResClip(const TempDirectory& folder)
{
    return withPhysicalSource(op1aClip({.coding = ClipCoding::ProRes,
                                        .frames = 300,
                                        .bits = 24,
                                        .options = "-s 1920x1080 -aspect 16:9 -color_primaries bt709 -color_trc bt709 "
                                                   "-color_range tv -colorspace bt709 "}),
                              folder.file("source.mxf"));
}

TEST(StoppedJobs, AStopAsTheTargetTakesItsLastUnitsTellsWhetherTheWorkIsWhole)
{
    // A host believes the result: one that hears of an abort or a cancel takes an edit in place for one that left its
    // master as it was, and a file for one that lacks what was not read. So a run completes once its target has all
    // there is, whatever stops it after; and a cancelled run whose output lacks nothing would have had to complete.
    // Each job is stopped as it reports the target two units short of its end, or at its end, several times over:
    // the stop lands before, while and after the target takes its last unit and finishes.
    struct Case {
        const char* name;
        AssetKind kind;
        const char* output;
        std::uint64_t units;
        bool cut = false;
        bool edit = false;
        /// Whether a cancel reported as such always left the target short. The channels of Wave files are split on
        /// the way, by a splitter that asks whether the queues are closed, so that a cancel that ends them cannot tell
        /// whether it dropped nothing (docs/limitations.md).
        bool exact = true;
    };
    const Case cases[] = {
        {"OP1a rewrap", AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, "out.mxf", 50},
        {"OP1a cut", AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, "out.mxf", 25, true},
        {"OP-Atom rewrap", AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, "Clip01", 50},
        {"Wave", AssetKind::WAVE_MEDIA_ASSET, "out_%d.wav", 50, false, false, false},
        {"edit in place", AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, "master.mxf", 20, false, true},
    };
    const std::string source = op1aClip({.coding = ClipCoding::DV25, .frames = 50, .channels = 2});
    const std::string insert =
        op1aClip({.coding = ClipCoding::DV25, .frames = 20, .channels = 2, .timecode = "01:00:00:00"});
    const std::string master = readFile(source);
    // The insert over the master's second second.
    const auto editOf = [&](std::optional<HostJob>& job, const std::string& path) {
        writeFile(path, master);
        job.emplace(insert);
        IInFileEditTargetAsset& asset = job->job.setupInFileEditTarget(testProduct());
        asset.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
        asset.pushBackMediaFilePath(wide(path).c_str());
        asset.setEditStartPosition({1, 1});
    };
    // An edit writes its time into the file as well, so edits are compared by their essence.
    std::vector<std::string> editedPictures;
    std::vector<std::string> editedSound;
    {
        const TempDirectory folder;
        std::optional<HostJob> job;
        editOf(job, folder.file("master.mxf"));
        job->complete();
        job.reset();
        editedPictures = pictureChecksums(folder.file("master.mxf"));
        editedSound = soundChannels(folder.file("master.mxf"));
    }
    ASSERT_NE(editedPictures, pictureChecksums(source));

    for (const Case& test : cases) {
        for (const Stop stop : {Stop::Cancel, Stop::Abort}) {
            for (const std::uint64_t early : {2, 0}) {
                for (int run = 0; run < 2; ++run) {
                    SCOPED_TRACE(testing::Message() << test.name << ", " << (stop == Stop::Abort ? "abort" : "cancel")
                                                    << " at " << test.units - early << " units, run " << run);
                    const TempDirectory folder;
                    const std::string output = folder.file(test.output);
                    std::optional<HostJob> job;
                    if (test.edit) {
                        editOf(job, output);
                    } else {
                        job.emplace(source, output);
                        job->target().assetKind(test.kind);
                        if (test.kind == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET)
                            job->target().metaFilePath(wide(output).c_str());
                        if (test.cut)
                            job->cut({1, 1}, {1, 1});
                    }
                    job->progressInterval = 1;
                    bool stopped = false;
                    job->afterProgress = [&] {
                        if (stopped || job->progress.back() + early < test.units)
                            return;
                        stopped = true;
                        ChainProcessing::ChainManager& manager = job->manager();
                        std::thread([&] { stop == Stop::Abort ? manager.abort() : manager.cancel(); }).join();
                    };
                    HostJob::Result result{};
                    try {
                        result = job->run();
                    } catch (const Exceptions::BaseException& failure) {
                        ADD_FAILURE() << "the job failed: " << narrow(failure.message());
                        continue;
                    }
                    job.reset();

                    bool whole = false;
                    if (test.edit) {
                        whole = readFile(output) != master;
                        if (whole) {
                            EXPECT_EQ(pictureChecksums(output), editedPictures) << "the edit is in place in part";
                            EXPECT_EQ(soundChannels(output), editedSound) << "the edit is in place in part";
                        }
                    } else {
                        std::vector<std::string> files{output};
                        if (test.kind == AssetKind::WAVE_MEDIA_ASSET)
                            files = {folder.file("out_0.wav"), folder.file("out_1.wav")};
                        else if (test.kind == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET)
                            files = filesIn(output, ".mxf");
                        const std::vector<std::string> durations = streamDurations(files);
                        // An unfinished file may have no duration to tell ("N/A").
                        whole = !durations.empty() && std::ranges::all_of(durations, [&](const std::string& duration) {
                            char* end = nullptr;
                            const double seconds = std::strtod(duration.c_str(), &end);
                            return *end == '\0' && std::round(seconds * 25) == static_cast<double>(test.units);
                        });
                    }
                    // An abort leaves a file as it stands, which may be whole if the target had written its end.
                    if (result == HostJob::Result::CONVERSION_COMPLETED) {
                        EXPECT_TRUE(whole) << "a run completed without all of its work";
                    } else if ((stop == Stop::Cancel && test.exact) || test.edit) {
                        EXPECT_FALSE(whole) << "a run was reported as stopped, yet its work is whole";
                    }
                }
            }
        }
    }
}

struct CancelCase {
    const char* name;
    AssetKind kind;
    const char* output;
    bool transcodes; ///< To the label and PCM; an IMF package takes the ProRes pictures as they are.
    const wchar_t* label = L"IMX 50 - 576i/25";
    ClipCoding coding = ClipCoding::DV25; ///< For all but an IMF package.
    int frames = 750;
    bool growing = true; ///< Whether the source is still being recorded.
};

/// A transcode from PAL DV is bound by its IMX encoder, so its queues are full of what has been read and not coded yet.
/// A cancel ends it within a few frames of the cancel, where it once coded and wrote all that: some 360 frames more.
/// An IMF package of HD ProRes is bound by its writer likewise. The source is a recording that is still being made, so
/// that not even sound alone can be written to the end before the cancel. A long-GOP encoder of frame threads of its
/// own finishes every frame that it has begun as it ends, which held a cancelled job for a second and more where the
/// cores were shared; the host now lets go of the job without waiting for that, within a bound far beyond what it
/// takes.
class CancelledJob : public LibraryTest, public testing::WithParamInterface<CancelCase> {
protected:
    const ScopedFeature m_imf{Features::ENABLE_IMF};
    const ScopedFeature m_labels{Features::SYNTHETIC_MCA_GENERATION_FOR_NAB2019};
};

TEST_P(CancelledJob, StopsWithinAFewFramesOfTheCancelWithTracksThatAgree)
{
    const CancelCase& cancelCase = GetParam();
    const bool isIMF = cancelCase.kind == AssetKind::IMF_MEDIA_ASSET;
    const TempDirectory folder;
    const std::string whole = isIMF
                                  ? namedProResClip(folder)
                                  : op1aClip({.coding = cancelCase.coding, .frames = cancelCase.frames, .channels = 2});
    const std::string source = cancelCase.growing ? folder.file("recording.mxf") : whole;
    std::optional<GrowingCopy> recording;
    if (cancelCase.growing)
        recording.emplace(whole, source);
    const std::string output = folder.file(cancelCase.output);
    std::optional<HostJob> job(std::in_place, source, output);
    job->target().assetKind(cancelCase.kind);
    if (cancelCase.kind == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET)
        job->target().metaFilePath(wide(output).c_str());
    if (cancelCase.transcodes) {
        if (cancelCase.kind != AssetKind::WAVE_MEDIA_ASSET)
            job->target().videoTemplate(cancelCase.label);
        job->target().audioTemplate(L"PCM");
    }
    const CancelAfter cancel(*job, 25);
    EXPECT_EQ(job->run(), HostJob::Result::CONVERSION_ABORTED);
    const std::optional<std::uint64_t> atCancel = cancel.writtenAtCancel();
    ASSERT_TRUE(atCancel.has_value()) << "the job ended before the cancel";
    job.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - cancel.cancelledAt(), std::chrono::seconds(30))
        << "the host could not let go of the job";

    std::vector<std::string> files{output};
    if (cancelCase.kind == AssetKind::WAVE_MEDIA_ASSET)
        files = {folder.file("out_0.wav"), folder.file("out_1.wav")};
    else if (cancelCase.kind != AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET)
        files = filesIn(output, ".mxf");
    const std::vector<std::string> durations = streamDurations(files);
    ASSERT_GE(durations.size(), 2u);
    EXPECT_THAT(durations, testing::Each(durations.front())) << "the tracks differ";
    const double frames = std::round(std::stod(durations.front()) * 25);
    EXPECT_GE(frames, *atCancel) << "what was written before the cancel is lost";
    EXPECT_LE(frames, *atCancel + 5.0) << "the cancel came after " << *atCancel << " frames";

    if (isIMF) {
        // The composition plays each track file whole, and each for as long.
        const std::vector<std::string> cpls = filesIn(output, ".xml");
        const auto cpl = std::find_if(cpls.begin(), cpls.end(), [](const std::string& path) {
            return std::filesystem::path(path).filename().string().starts_with("CPL_");
        });
        ASSERT_NE(cpl, cpls.end());
        EXPECT_EQ(outputOf("xmllint --nonet --noout " + shellQuoted(*cpl) + " 2>&1"), "");
        const std::string resources = "//*[local-name()='Resource']";
        EXPECT_EQ(xpath(*cpl, "count(" + resources + ")"), std::to_string(files.size()) + "\n");
        for (std::size_t index = 1; index <= files.size(); ++index) {
            // In units of the resource's own rate: samples for sound.
            const std::string resource = "(" + resources + ")[" + std::to_string(index) + "]";
            std::istringstream rate(xpath(*cpl, resource + "/*[local-name()='EditRate']"));
            double numerator = 0;
            double denominator = 0;
            rate >> numerator >> denominator;
            const double units = std::stod(xpath(*cpl, resource + "/*[local-name()='IntrinsicDuration']"));
            EXPECT_DOUBLE_EQ(units * denominator / numerator * 25, frames) << resource;
        }
    }
    if (cancelCase.kind == AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET)
        expectDecodableMxf(output);
}

INSTANTIATE_TEST_SUITE_P(Targets, CancelledJob,
                         testing::Values(CancelCase{"OP1a", AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, "out.mxf", true},
                                         CancelCase{"OpAtom", AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, "Clip01", true},
                                         CancelCase{"Wave", AssetKind::WAVE_MEDIA_ASSET, "out_%d.wav", true},
                                         CancelCase{"LongGOP", AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, "out.mxf", true,
                                                    L"AVC-LongG G50 - 1080i/25", ClipCoding::MPEG2HD422, 250},
                                         CancelCase{"IMF", AssetKind::IMF_MEDIA_ASSET, "package", false}),
                         [](const testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST(StoppedJobs, ACancelAtAnyMomentOfALongGOPCutLeavesATargetThatPlaysAtLeastAFrame)
{
    // The cut begins inside a GOP, so the reader gives the pictures from the key picture before the in-point, and it
    // ends on a B picture, which needs the picture after it: a pre-charge of 7 and a roll-out of 1. The pre-charge
    // alone plays nothing, so a cancel however early leaves at least the in-point's frame on every track, as after
    // any other cancel, and is no failure.
    // The reader of atoms reads the pictures' pre-charge ahead of the sound, which has none.
    const std::string source = op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 100, .channels = 2});
    const TempDirectory clipFolder;
    const std::string clip = clipFolder.file("Clip01");
    {
        HostJob rewrap(source, clip);
        rewrap.target().assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        rewrap.target().metaFilePath(wide(clip).c_str());
        rewrap.complete();
    }
    for (const bool fromClip : {false, true})
        for (const Target& target : targets) {
            // None means as soon as the manager takes it, while the chain is still being set up.
            for (const int reports : {0, 0, 0, 1, 2, 4}) {
                SCOPED_TRACE(testing::Message() << (fromClip ? "from atoms" : "from OP1a") << " into " << target.name
                                                << ", cancel after " << reports << " reports");
                const TempDirectory folder;
                const std::string output = folder.file(target.output);
                HostJob job(fromClip ? "" : source, output);
                if (fromClip) {
                    FileBasedAsset& input = job.job.setupFileBasedInput();
                    input.assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
                    input.metaFilePath(wide(clip + "/Clip01.aaf").c_str());
                    for (const std::string& atom : filesIn(clip, ".mxf"))
                        input.pushBackMediaFilePath(wide(atom).c_str());
                }
                job.target().assetKind(target.kind);
                if (target.kind == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET)
                    job.target().metaFilePath(wide(output).c_str());
                job.cut({7, 25}, {50, 25});
                Stopper stopper(job, Stop::Cancel, reports);
                try {
                    job.run();
                } catch (const Exceptions::BaseException& failure) {
                    ADD_FAILURE() << "the job failed: " << narrow(failure.message());
                }
                stopper.runEnded();

                std::vector<std::string> files{output};
                if (target.kind == AssetKind::WAVE_MEDIA_ASSET) {
                    files = {folder.file("out_0.wav"), folder.file("out_1.wav")};
                } else if (target.kind == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET) {
                    ASSERT_TRUE(std::filesystem::exists(output + "/Clip01.aaf"));
                    files = filesIn(output, ".mxf");
                    ASSERT_EQ(files.size(), 3u);
                } else {
                    expectDecodableMxf(output);
                }
                for (const std::string& duration : streamDurations(files))
                    EXPECT_GE(std::round(std::stod(duration) * 25), 1) << "a track plays nothing";
            }
        }
}

} // namespace
