#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/ChainResult.h>
#include <Vantrel/Features.h>
#include <Vantrel/FileBasedAsset.h>

#include <gtest/gtest.h>

// An IMF package, written by the library, converted back into an OP1a file through its composition.

namespace {

using namespace TestSupport;
using namespace Vantrel;
namespace Features = Utilities::Features;

TEST(IMFConversion, PlaysTheCompositionIntoAnOp1aFileWithEveryPicture)
{
    const ScopedFeature imf(Features::ENABLE_IMF);
    const ScopedFeature labels(Features::SYNTHETIC_MCA_GENERATION_FOR_NAB2019);
    const TempDirectory folder;
    const std::string source = folder.file("source.mxf");
    {
        // Track files need a physical source for each channel.
        HostJob rewrap(op1aClip({.coding = ClipCoding::ProRes,
                                 .frames = 5,
                                 .soundTracks = 1,
                                 .bits = 24,
                                 .options = "-s 1920x1080 -aspect 16:9 -color_primaries bt709 -color_trc bt709 "
                                            "-colorspace bt709 -color_range tv -profile:v 3"}),
                       source);
        rewrap.target().presetsAndOverrides(
            presetsDocument("<ContainerConstraints><ContainerConstraintTemplate><TemplateName>Encode Zuvo Physical "
                            "Source</TemplateName></ContainerConstraintTemplate></ContainerConstraints>")
                .c_str());
        rewrap.complete();
    }
    const TempDirectory packageFolder;
    HostJob writing(source, packageFolder.path());
    writing.target().assetKind(AssetKind::IMF_MEDIA_ASSET);
    writing.complete();
    const auto& package = dynamic_cast<const FileBasedAsset&>(*writing.manager().result().outputMediaAsset(0));

    HostJob reading("", folder.file("played.mxf"));
    FileBasedAsset& input = reading.job.setupFileBasedInput();
    input.assetKind(AssetKind::IMF_MEDIA_ASSET);
    input.metaFilePath(package.metaFilePath());
    input.pushBackMediaFilePath(package.mediaFilePath(0));
    reading.complete();

    expectPlayableMxf(folder.file("played.mxf"));
    EXPECT_EQ(pictureChecksums(folder.file("played.mxf")), pictureChecksums(source));
}

} // namespace
