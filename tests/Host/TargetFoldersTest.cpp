#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Features.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <map>

// What a job leaves in the folders of its target: nothing when it fails, and for a package a folder of its own.

namespace {

using namespace TestSupport;
using namespace Vantrel;
namespace fs = std::filesystem;
namespace Features = Utilities::Features;

/// Each file below the folder, by its relative path, with its bytes; a folder with an empty text.
std::map<std::string, std::string> contentsOf(const std::string& folder)
{
    std::map<std::string, std::string> contents;
    if (!fs::exists(folder))
        return contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        contents[fs::relative(entry.path(), folder).string()] = entry.is_directory() ? "" : readFile(entry.path());
    return contents;
}

class TargetFolders : public LibraryTest {
protected:
    const ScopedFeature m_imf{Features::ENABLE_IMF};
    const ScopedFeature m_labels{Features::SYNTHETIC_MCA_GENERATION_FOR_NAB2019};
};

/// A job that writes a package of the kind into the folder.
struct PackageJob {
    PackageJob(const std::string& source, const std::string& folder, AssetKind kind) : job(source, folder)
    {
        job.target().assetKind(kind);
        if (kind == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET)
            job.target().metaFilePath(wide(folder).c_str());
    }
    HostJob job;
};

/// IMF sound track files take their channel labels from the physical source tracks that the library names.
std::string packageSource(const TempDirectory& scratch)
{
    return withPhysicalSource(op1aClip({.coding = ClipCoding::ProRes,
                                        .frames = 3,
                                        .bits = 24,
                                        .options = "-s 1920x1080 -aspect 16:9 -color_primaries bt709 -color_trc bt709 "
                                                   "-color_range tv -colorspace bt709 "}),
                              scratch.file("source.mxf"));
}

TEST_F(TargetFolders, OfARefusedJobAreLeftAsTheyWere)
{
    const std::string dv = op1aClip({.coding = ClipCoding::DV25, .frames = 3, .channels = 2});
    const struct {
        const char* name;
        AssetKind kind;
        const char* target; ///< Below the folder.
        const wchar_t* audioTemplate;
    } cases[] = {
        // The OP1a writer takes no float PCM, which it finds out only once it has made its file.
        {"float PCM into OP1a", AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, "out.mxf", L"PCM Float LE"},
        // IMF pictures must say how they are coded, which a DV file does not: the track files are made first.
        {"an IMF package of DV", AssetKind::IMF_MEDIA_ASSET, "", nullptr},
        {"an IMF package of DV into a new folder", AssetKind::IMF_MEDIA_ASSET, "new/package", nullptr},
        {"float PCM into OP-Atom", AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, "Clip01", L"PCM Float LE"},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.name);
        const TempDirectory folder;
        PackageJob job(dv, fs::path(folder.path()) / refused.target, refused.kind);
        if (refused.audioTemplate)
            job.job.target().audioTemplate(refused.audioTemplate);
        EXPECT_THROW(job.job.run(), Exceptions::BaseException);
        EXPECT_THAT(contentsOf(folder.path()), testing::IsEmpty());
    }
}

TEST_F(TargetFolders, OfPackagesAreMadeWhenMissingAndRefusedWhenTheyHoldAPackage)
{
    const TempDirectory scratch;
    const std::string imfSource = packageSource(scratch);
    for (const AssetKind kind : {AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, AssetKind::IMF_MEDIA_ASSET}) {
        SCOPED_TRACE(kind == AssetKind::IMF_MEDIA_ASSET ? "IMF" : "OP-Atom");
        const std::string source = kind == AssetKind::IMF_MEDIA_ASSET
                                       ? imfSource
                                       : op1aClip({.coding = ClipCoding::DV25, .frames = 3, .channels = 2});
        const TempDirectory folder;
        const std::string package = folder.file("new/Clip01");
        PackageJob(source, package, kind).job.complete();
        const std::map<std::string, std::string> written = contentsOf(package);
        EXPECT_FALSE(written.empty());
        EXPECT_FALSE(written.contains("Creating")) << "the folder that the files were made in is left empty";

        PackageJob again(source, package, kind);
        EXPECT_THROW(again.job.run(), Exceptions::IOError);
        EXPECT_TRUE(contentsOf(package) == written) << "the package that was there changed";

        // A folder that is there already, and holds no package, is as good as a new one.
        const std::string empty = folder.file("Clip02");
        fs::create_directory(empty);
        PackageJob(source, empty, kind).job.complete();
        EXPECT_EQ(contentsOf(empty).size(), written.size());
    }
}

TEST_F(TargetFolders, OfAClipThatHoldAFileOfItsHeadFramesNameAreRefusedAndLeftAsTheyWere)
{
    // The clip's head frame is named after its folder. A picture of that name that the user put there is theirs.
    const TempDirectory folder;
    const std::string clip = folder.file("Clip01");
    fs::create_directory(clip);
    writeFile(clip + "/Clip01.jpg", "the user's own picture");
    const std::map<std::string, std::string> before = contentsOf(folder.path());

    PackageJob job(op1aClip({.coding = ClipCoding::DV25, .frames = 3, .channels = 2}), clip,
                   AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    EXPECT_THROW_MESSAGE(job.job.run(), Exceptions::IOError, L"holds a file of the clip's head frame already: '");
    EXPECT_TRUE(contentsOf(folder.path()) == before) << "the folder changed";
}

TEST_F(TargetFolders, OfAClipAreNamedByTheFolderThatThePathLeadsTo)
{
    // With "." or ".." taken for the folder's name, the AAF was "..aaf" or "...aaf", hidden from a listing.
    const std::string dv = op1aClip({.coding = ClipCoding::DV25, .frames = 3, .channels = 2});
    for (const char* given : {"Clip01/", "Clip01/.", "Clip01/Takes/.."}) {
        SCOPED_TRACE(given);
        const TempDirectory folder;
        fs::create_directories(folder.file("Clip01/Takes"));
        PackageJob job(dv, folder.file(given), AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        job.job.complete();
        const std::map<std::string, std::string> contents = contentsOf(folder.file("Clip01"));
        EXPECT_TRUE(contents.contains("Clip01.aaf"));
        EXPECT_TRUE(contents.contains("Clip01.jpg"));
        EXPECT_EQ(std::ranges::count_if(contents, [](const auto& entry) { return entry.first.starts_with("."); }), 0);
    }
}

TEST_F(TargetFolders, OfAPathThroughAFolderThatIsNotThereAreMadeWhereItLeadsAndNoneOnTheWay)
{
    // "new/../Clip01" made "new", which stayed, empty, whether the job completed or failed.
    const TempDirectory scratch;
    const std::string dv = op1aClip({.coding = ClipCoding::DV25, .frames = 3, .channels = 2});
    // An IMF package of DV fails once its track files are made: its pictures do not say how they are coded.
    const struct {
        AssetKind kind;
        std::string source;
        bool fails;
    } cases[] = {
        {AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, dv, false},
        {AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET, dv, true},
        {AssetKind::IMF_MEDIA_ASSET, packageSource(scratch), false},
        {AssetKind::IMF_MEDIA_ASSET, dv, true},
    };
    for (const auto& [kind, source, fails] : cases) {
        SCOPED_TRACE(testing::Message() << (kind == AssetKind::IMF_MEDIA_ASSET ? "IMF" : "OP-Atom")
                                        << (fails ? ", failed" : ""));
        const TempDirectory folder;
        PackageJob job(source, folder.file("new/../Clip01"), kind);
        if (fails) {
            // The host's own failure, once the clip's folders and files are made.
            if (kind == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET)
                job.job.afterProgress = [] { throw Exceptions::IOError(L"The host's own fault.", __FILE__, __LINE__); };
            EXPECT_THROW(job.job.run(), Exceptions::BaseException);
            EXPECT_THAT(contentsOf(folder.path()), testing::IsEmpty());
        } else {
            job.job.complete();
            EXPECT_FALSE(fs::exists(folder.file("new")));
            EXPECT_FALSE(contentsOf(folder.file("Clip01")).empty());
        }
    }
}

TEST_F(TargetFolders, OfAClipAreWhereThePathLeadsBackFromALink)
{
    // The AAF and the head frame were written where the path's text names, and the atoms where it leads.
    const TempDirectory folder;
    fs::create_directories(folder.file("real/deep"));
    fs::create_directories(folder.file("given/Clip01"));
    fs::create_directory_symlink("../real/deep", folder.file("given/link"));
    PackageJob job(op1aClip({.coding = ClipCoding::DV25, .frames = 3, .channels = 2}),
                   folder.file("given/link/../Clip01"), AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    job.job.complete();
    const std::map<std::string, std::string> clip = contentsOf(folder.file("real/Clip01"));
    EXPECT_TRUE(clip.contains("Clip01.aaf"));
    EXPECT_TRUE(clip.contains("Clip01.jpg"));
    EXPECT_EQ(std::ranges::count_if(clip, [](const auto& entry) { return entry.first.ends_with(".mxf"); }), 3);
    EXPECT_THAT(contentsOf(folder.file("given/Clip01")), testing::IsEmpty());
}

} // namespace
