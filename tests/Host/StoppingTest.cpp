#include "tests/Support/HostJob.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

// The short form of the stopping campaign (scripts/stopping): every kind of job, stopped by abort or cancel at a
// seeded moment, returns as aborted or completed, and a cancelled OP1a file is valid.

namespace {

using namespace TestSupport;
using namespace Vantrel;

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

TEST(StoppedJobs, ReturnAsAbortedOrCompletedAndACancelledOP1aFileIsValid)
{
    const std::string source = op1aClip({.coding = ClipCoding::DV25, .frames = 100, .channels = 2});
    std::mt19937 random(26);
    for (const Kind kind : {Kind::Rewrap, Kind::Transcode, Kind::Cut}) {
        for (const Target& target : targets) {
            for (const Stop stop : {Stop::Abort, Stop::Cancel}) {
                // None means as soon as the manager takes it, while the chain is still being set up.
                const int reports = static_cast<int>(random() % 5);
                SCOPED_TRACE(testing::Message()
                             << "kind " << static_cast<int>(kind) << ", " << target.name << ", "
                             << (stop == Stop::Abort ? "abort" : "cancel") << " after " << reports << " reports");
                const TempDirectory folder;
                const std::string output = folder.file(target.output);
                HostJob job(source, output);
                job.target().assetKind(target.kind);
                if (target.kind == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET)
                    job.target().metaFilePath(wide(output).c_str());
                if (kind == Kind::Transcode) {
                    job.target().videoTemplate(L"IMX 50 - 576i/25");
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
    // file holds what the set-up had read, which may be all of so short a clip, and says so.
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
        ChainProcessing::ChainManager& manager = job.manager();
        std::atomic<bool> ended = false;
        std::jthread host([&] {
            while (!ended) {
                try {
                    manager.cancel();
                    return;
                } catch (const Exceptions::OperationNotAllowed&) {
                    std::this_thread::yield();
                }
            }
        });
        try {
            EXPECT_EQ(job.run(), HostJob::Result::CONVERSION_ABORTED);
        } catch (const Exceptions::BaseException& failure) {
            ADD_FAILURE() << "the job failed: " << narrow(failure.message());
        }
        ended = true;
        host.join();

        expectDecodableMxf(output);
        const std::string frames = probe(output, "stream=nb_read_frames", "-count_frames -select_streams v:0");
        EXPECT_EQ(probe(output, "stream=duration_ts", "-select_streams v:0"), frames);
    }
}

} // namespace
