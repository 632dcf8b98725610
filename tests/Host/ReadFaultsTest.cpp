#include "tests/Support/FaultyDisk.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Features.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <typeinfo>

// A source that the disk cannot read to its end must fail the job with an IOError that gives the system's reason, and
// leave nothing of what the job made: a job that took the bytes it had for the whole would make a master short of its
// end and call it done.

namespace {

using namespace TestSupport;
using namespace Vantrel;
namespace Features = Utilities::Features;

std::string dvClip()
{
    return op1aClip({.coding = ClipCoding::DV25, .frames = 12, .channels = 2});
}

/// Makes a source in `folder`, which is not yet on the faulty disk, and gives what sets a job's input up to read it.
using Source = std::function<void(HostJob&)> (*)(const TempDirectory& folder);

std::function<void(HostJob&)> op1aFile(const TempDirectory& folder)
{
    const std::string path = folder.file("source.mxf");
    std::filesystem::copy_file(dvClip(), path);
    return [path](HostJob& job) {
        FileBasedAsset& input = job.job.setupFileBasedInput();
        input.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
        input.pushBackMediaFilePath(wide(path).c_str());
    };
}

std::function<void(HostJob&)> opAtomClip(const TempDirectory& folder)
{
    const std::string clipFolder = folder.file("Clip01");
    HostJob writing(dvClip(), clipFolder);
    writing.target().assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    writing.target().metaFilePath(wide(clipFolder).c_str());
    writing.complete();
    const std::vector<std::string> atoms = writing.writtenFiles();
    const std::string aaf =
        narrow(dynamic_cast<const FileBasedAsset&>(*writing.manager().result().outputMediaAsset(0)).metaFilePath());
    return [atoms, aaf](HostJob& job) {
        FileBasedAsset& input = job.job.setupFileBasedInput();
        input.assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        input.metaFilePath(wide(aaf).c_str());
        for (const std::string& atom : atoms)
            input.pushBackMediaFilePath(wide(atom).c_str());
    };
}

std::function<void(HostJob&)> imfPackage(const TempDirectory& folder)
{
    const std::string packageFolder = folder.file("package");
    std::filesystem::create_directory(packageFolder);
    // Sound track files take their channel labels from the physical source tracks that the library names.
    HostJob writing(withPhysicalSource(op1aClip({.coding = ClipCoding::ProRes,
                                                 .frames = 3,
                                                 .bits = 24,
                                                 .options = "-s 1920x1080 -aspect 16:9 -color_primaries bt709 "
                                                            "-color_trc bt709 -color_range tv -colorspace bt709 "}),
                                       folder.file("mezzanine.mxf")),
                    packageFolder);
    writing.target().assetKind(AssetKind::IMF_MEDIA_ASSET);
    writing.complete();
    const auto& package = dynamic_cast<const FileBasedAsset&>(*writing.manager().result().outputMediaAsset(0));
    const std::string cpl = narrow(package.metaFilePath());
    const std::string assetMap = narrow(package.mediaFilePath(0));
    std::filesystem::remove(folder.file("mezzanine.mxf"));
    return [cpl, assetMap](HostJob& job) {
        FileBasedAsset& input = job.job.setupFileBasedInput();
        input.assetKind(AssetKind::IMF_MEDIA_ASSET);
        input.metaFilePath(wide(cpl).c_str());
        input.pushBackMediaFilePath(wide(assetMap).c_str());
    };
}

/// Sets the job's target up in `folder`.
using Target = void (*)(HostJob& job, const TempDirectory& folder);

void toOp1a(HostJob& job, const TempDirectory& folder)
{
    job.target().pushBackMediaFilePath(wide(folder.file("out.mxf")).c_str());
}

void toOpAtom(HostJob& job, const TempDirectory& folder)
{
    job.target().assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    job.target().pushBackMediaFilePath(wide(folder.file("Clip02")).c_str());
    job.target().metaFilePath(wide(folder.file("Clip02")).c_str());
}

void toWave(HostJob& job, const TempDirectory& folder)
{
    job.target().assetKind(AssetKind::WAVE_MEDIA_ASSET);
    job.target().pushBackMediaFilePath(wide(folder.file("out_%d.wav")).c_str());
}

enum class Moment {
    InTheMiddle,  ///< Half of what the job reads comes, the read that crosses the mark short.
    AtTheLastByte ///< All but the last byte that the job reads comes.
};

struct Case {
    const char* name;
    Source source;
    Target target;
    Moment moment;
};

void PrintTo(const Case& faultCase, std::ostream* stream)
{
    *stream << faultCase.name;
}

/// A job of the case's target, set up in `out`, that reads the source that `input` sets up.
std::optional<HostJob> jobOf(const Case& faultCase, const std::function<void(HostJob&)>& input,
                             const TempDirectory& out)
{
    std::optional<HostJob> job(std::in_place, "", out.file("unset"));
    input(*job);
    job->target().clearMediaFilePaths();
    faultCase.target(*job, out);
    return job;
}

class ReadFault : public LibraryTest, public testing::WithParamInterface<Case> {
protected:
    const ScopedFeature m_imf{Features::ENABLE_IMF};
    const ScopedFeature m_labels{Features::SYNTHETIC_MCA_GENERATION_FOR_NAB2019};
};

TEST_P(ReadFault, FailsTheJobWithTheSystemsReasonAndLeavesNothing)
{
    const Case& faultCase = GetParam();
    const TempDirectory sources;
    const std::function<void(HostJob&)> input = faultCase.source(sources);

    std::uint64_t cleanRead = 0;
    {
        const TempDirectory out;
        std::optional<HostJob> clean = jobOf(faultCase, input, out);
        const FaultyDisk disk(sources.path());
        clean->complete();
        cleanRead = disk.read();
    }
    ASSERT_GT(cleanRead, 1u);

    const TempDirectory out;
    std::optional<HostJob> job = jobOf(faultCase, input, out);
    {
        FaultyDisk disk(sources.path());
        disk.failReadsAfter(faultCase.moment == Moment::InTheMiddle ? cleanRead / 2 : cleanRead - 1);
        try {
            const HostJob::Result result = job->run();
            ADD_FAILURE() << "the job ended with " << static_cast<int>(result) << " in place of failing";
        } catch (const Exceptions::IOError& failure) {
            EXPECT_NE(narrow(failure.message()).find("Input/output error"), std::string::npos)
                << narrow(failure.message());
        } catch (const Exceptions::BaseException& other) {
            ADD_FAILURE() << "the job failed with " << typeid(other).name() << ": " << narrow(other.message());
        }
        EXPECT_GT(disk.failures(), 0);
        job.reset();
    }
    EXPECT_EQ(entriesBelow(out.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Sources, ReadFault,
                         testing::Values(Case{"OP1aToOpAtomInTheMiddle", op1aFile, toOpAtom, Moment::InTheMiddle},
                                         Case{"OP1aToWaveAtTheLastByte", op1aFile, toWave, Moment::AtTheLastByte},
                                         Case{"OpAtomToOP1aInTheMiddle", opAtomClip, toOp1a, Moment::InTheMiddle},
                                         Case{"OpAtomToOP1aAtTheLastByte", opAtomClip, toOp1a, Moment::AtTheLastByte},
                                         Case{"IMFToOP1aInTheMiddle", imfPackage, toOp1a, Moment::InTheMiddle},
                                         Case{"IMFToWaveAtTheLastByte", imfPackage, toWave, Moment::AtTheLastByte}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
