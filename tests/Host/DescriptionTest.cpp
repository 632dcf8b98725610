/*
 * Checks what the library says about a media asset before anything is converted: its duration,
 * start timecode, tracks and channels. Descriptions of ordinary inputs go through a HostJob, while
 * those of files to edit in place are asked of MetadataExtractor directly. Both kinds end as XML
 * text from which single elements are compared. The refusals are checked by exception type and
 * message.
 */
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/IOFactory.h>
#include <Vantrel/InFileEditTargetAsset.h>
#include <Vantrel/MetadataExtractor.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

using namespace TestSupport;
using namespace Vantrel;

// Copies the bytes into a string, so the text no longer depends on the pointer that the
// description hands out.
std::string xmlOf(const IMediaAssetDescription& description)
{
    const unsigned char* xml = nullptr;
    std::size_t size = 0;
    description.mediaAssetDescriptionXML(xml, size);
    return {xml, xml + size};
}

TEST(Description, IsNarrowedToTheCut)
{
    HostJob job(op1aClip({.coding = ClipCoding::DV25, .frames = 200}));
    // Starts at 2 s and lasts 5 s: at 25 frames a second that is frames 50 to 174 of the 200,
    // hence a duration of 5 * 25 = 125.
    job.cut({2, 1}, {5, 1});
    const std::string xml = job.describe();
    EXPECT_EQ(elementText(xml, "Duration"), "125");
    EXPECT_EQ(elementText(xml, "FrameCounter"), std::to_string(900'000 + 50)) << "two seconds after 10:00:00:00";
}

TEST(Description, NeedsNoNotifierHoweverQuickTheExtraction)
{
    HostJob job(op1aClip({.coding = ClipCoding::DV25, .frames = 2}));
    std::map<std::string, int> outcomes;
    // Outcomes are counted by message, so a failure that strikes only some runs shows its text and
    // how often it came.
    for (int run = 0; run < 200; ++run) {
        const MediaSession_ptr session = IOFactory::getInstance().createMediaSession(job.job);
        try {
            MetadataExtractor().extract(*session, false);
            ++outcomes["described"];
        } catch (const Exceptions::BaseException& failure) {
            ++outcomes[narrow(failure.what())];
        }
    }
    EXPECT_EQ(outcomes, (std::map<std::string, int>{{"described", 200}}));
}

TEST(Description, IsRefusedForAnInputOfNoKnownKind)
{
    HostJob job(op1aClip({.coding = ClipCoding::DV25}));
    job.input().assetKind(AssetKind::UNKNOWN_MEDIA_ASSET);
    EXPECT_THROW_MESSAGE(job.describe(), Exceptions::InvalidFormat, L"Unsupported MediaAsset.");
}

TEST(Description, OfAFileToEditInPlaceIsThatOfTheFile)
{
    const TempDirectory folder;
    const std::string edited = folder.file("edited.mxf");
    // The target is a copy, so the fixture's own clip is never the file set up for editing.
    std::filesystem::copy_file(op1aClip({.coding = ClipCoding::DV25, .frames = 12, .channels = 2}), edited);
    HostJob job;
    IInFileEditTargetAsset& asset = job.job.setupInFileEditTarget(testProduct());
    asset.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    asset.pushBackMediaFilePath(wide(edited).c_str());

    MetadataExtractor extractor;
    const IMediaAssetDescription_ptr description = extractor.extractBitStreamInformation(asset);
    EXPECT_EQ(description->trackCount(), 2u);
    EXPECT_EQ(elementText(xmlOf(*description), "ChannelCount"), "2");
}

TEST(Description, OfAFileToEditInPlaceNeedsTheLibrarysAsset)
{
    // Implements the interface without coming from setupInFileEditTarget, so the extractor has to
    // refuse the object itself. The overrides exist only to make the type instantiable.
    struct HostAsset final : IInFileEditTargetAsset {
        void setEditStartPosition(const Core::Rational&) override {}
        void setMetadataOverrides(const char*) override {}
        void setTargetPresets(const char*) override {}
        Core::UInt64 editUnitElementSize(std::size_t, const Core::Rational&) const override { return 0; }
    } asset;
    startLibrary();
    EXPECT_THROW_MESSAGE(MetadataExtractor().extractBitStreamInformation(asset), Exceptions::InvalidValue,
                         L"Invalid IInFileEditTargetAsset object passed.");
}

} // namespace
