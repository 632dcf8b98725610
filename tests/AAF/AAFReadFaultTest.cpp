#include "tests/OpAtom/AtomClip.h"
#include "tests/Support/CompositionAAF.h"
#include "tests/Support/ErrnoOfAllocations.h"
#include "tests/Support/FaultyDisk.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <typeinfo>

// An AAF that the disk cannot read to its end must fail the job, naming the file and the system's reason: a reader
// that took the bytes it had for the whole file would describe another clip, or none, and call it the file's.

namespace {

using namespace TestSupport;
using namespace Vantrel;
namespace Moravel = Moravel14::Zuvo::Generic;

enum class Reader { MasterClip, Composition };

/// Sets up a job that reads the AAF at `aaf` as the clip or the composition.
void readAAF(HostJob& job, Reader reader, const std::string& aaf, const AtomClip& clip)
{
    FileBasedAsset& input = job.job.setupFileBasedInput();
    if (reader == Reader::MasterClip) {
        input.assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        for (const AtomClip::Track& track : clip.tracks)
            input.pushBackMediaFilePath(wide(track.path).c_str());
    } else {
        input.assetKind(AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET);
        job.target().videoTemplate(L"DV-based 50 - 576i/25");
        job.target().audioTemplate(L"PCM");
    }
    input.metaFilePath(wide(aaf).c_str());
}

TEST(AAFReadFault, FailsTheJobNamingTheAAFAndTheSystemsReason)
{
    const TempDirectory clips;
    const AtomClip clip = writeAtomClip(clips, 5, 1);
    const std::string& masterClip = clip.aafPath;
    const std::string composition = clips.file("Edit.aaf");
    Moravel::Composition edit{.name = L"Edit"};
    edit.tracks.push_back({Moravel::TrackKind::Picture, 25, {playedClip(clip.masterMob, 1, 0, 5)}});
    edit.tracks.push_back({Moravel::TrackKind::Sound, 48000, {playedClip(clip.masterMob, 2, 0, 5 * 1920)}});
    saveCompositionAAF(composition, {clip.filelist.get()}, edit);
    // The AAF that is read lies on a disk of its own, so that the faults meet its reads and no others.
    const TempDirectory disk;

    const struct {
        Reader reader;
        std::string aaf;
    } readers[] = {{Reader::MasterClip, masterClip}, {Reader::Composition, composition}};
    const std::string copy = disk.file("read.aaf");
    for (const auto& [reader, aaf] : readers) {
        SCOPED_TRACE(aaf);
        std::filesystem::copy_file(aaf, copy, std::filesystem::copy_options::overwrite_existing);
        {
            const TempDirectory out;
            HostJob clean("", out.file("out.mxf"));
            readAAF(clean, reader, copy, clip);
            clean.complete();
        }
        const std::uint64_t size = std::filesystem::file_size(aaf);
        const struct {
            const char* fault;
            std::uint64_t mark;
            bool cut; ///< Another program cuts the file there, in place of the disk failing its reads.
            const char* reason;
        } faults[] = {
            // The directory comes first.
            {"fails in its directory", 700, false, "Input/output error"},
            {"fails halfway", size / 2, false, "Input/output error"},
            {"fails short of its last byte", size - 1, false, "Input/output error"},
            {"is cut halfway", size / 2, true, "was cut to"},
        };
        for (const auto& [fault, mark, cut, reason] : faults) {
            SCOPED_TRACE(fault);
            std::filesystem::copy_file(aaf, copy, std::filesystem::copy_options::overwrite_existing);
            const TempDirectory out;
            std::optional<HostJob> job(std::in_place, "", out.file("out.mxf"));
            readAAF(*job, reader, copy, clip);
            FaultyDisk faulty(disk.path());
            cut ? faulty.cutFileAsItIsRead(mark) : faulty.failReadsAfter(mark);
            // The reason is the read's, whatever the calls after it leave in errno.
            const ErrnoOfAllocations allocations(ENOMEM);
            try {
                const HostJob::Result result = job->run();
                ADD_FAILURE() << "the job ended with " << static_cast<int>(result) << " in place of failing";
            } catch (const Exceptions::IOError& failure) {
                const std::string message = narrow(failure.message());
                EXPECT_NE(message.find("'" + copy + "'"), std::string::npos) << message;
                EXPECT_NE(message.find(reason), std::string::npos) << message;
            } catch (const Exceptions::BaseException& other) {
                ADD_FAILURE() << "the job failed with " << typeid(other).name() << ": " << narrow(other.message());
            }
            EXPECT_GT(faulty.failures(), 0);
            job.reset();
            EXPECT_EQ(entriesBelow(out.path()), std::vector<std::string>{});
        }
    }
}

} // namespace
