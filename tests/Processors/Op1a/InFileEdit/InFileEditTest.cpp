#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/MxfLayout.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/InFileEditTargetAsset.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <iostream>
#include <numeric>
#include <optional>

namespace {

using namespace TestSupport;
using namespace Vantrel;

/// A copy of a fixture, to be edited.
std::string copyOf(const std::string& fixture, const TempDirectory& folder)
{
    const std::string path = folder.file("edited.mxf");
    std::filesystem::copy_file(fixture, path);
    return path;
}

/// The indices of the pictures whose checksums differ.
std::vector<std::size_t> changedPictures(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    EXPECT_EQ(before.size(), after.size());
    std::vector<std::size_t> changed;
    for (std::size_t index = 0; index < std::min(before.size(), after.size()); ++index) {
        if (before[index] != after[index])
            changed.push_back(index);
    }
    return changed;
}

/// An in-file edit of `target` with the essence of `source`, from a start in seconds.
class InFileEdit {
public:
    InFileEdit(const std::string& source, const std::string& target, Core::Rational start) : host(std::in_place, source)
    {
        IInFileEditTargetAsset& asset = host->job.setupInFileEditTarget(testProduct());
        asset.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
        asset.pushBackMediaFilePath(wide(target).c_str());
        asset.setEditStartPosition(start);
        edit = &asset;
    }

    /// Runs the job and closes the session, which writes the metadata.
    void complete()
    {
        host->complete();
        host.reset();
    }

    std::optional<HostJob> host;
    IInFileEditTargetAsset* edit = nullptr;
};

TEST(InFileEdit, OverwritesOnlyTheFramesOfTheEdit)
{
    const TempDirectory folder;
    const std::string original = op1aClip({.coding = ClipCoding::VC3, .frames = 50});
    const std::string replacement = op1aClip({.coding = ClipCoding::VC3, .frames = 10, .timecode = "01:00:00:00"});
    const std::string target = copyOf(original, folder);

    InFileEdit edit(replacement, target, {2, 5});
    edit.complete();

    std::vector<std::size_t> expected(10);
    std::iota(expected.begin(), expected.end(), 10);
    EXPECT_EQ(changedPictures(pictureChecksums(original), pictureChecksums(target)), expected);
    expectPlayableMxf(target);
    std::cerr << MxfLayout(original).outline() << "\n" << MxfLayout(target).outline() << "\n";
    std::cerr << std::filesystem::file_size(original) << " " << std::filesystem::file_size(target) << "\n";
    std::cerr << outputOf("mediainfo --Details=1 " + target +
                          " | grep -i -E 'umid|PackageUID|Package ID|Identification' | head -30");
}

} // namespace
