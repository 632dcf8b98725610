/*
 * Tests the container that opens atom files by path and hands out their media and descriptors. The
 * first tests call it directly, for its caching, its refusals and the descriptor XML of a track,
 * and the last reaches a descriptor the way a host does, through a session and the metadata
 * extractor. Expected values come from ffprobe and xmllint where possible, so that the library is
 * not checked against itself.
 */
#include "Library/IOFactoryInternal.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "OpAtom/MoravelReadingObjectsContainer.h"
#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Media/MediaIF.h"
#include "tests/OpAtom/AtomClip.h"
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/TempDirectory.h"
#include "tests/Support/XmlCheckers.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/JobDefinition.h>
#include <Vantrel/MetadataExtractor.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace TestSupport;
using namespace Vantrel;
using Vantrel::OpAtom::MoravelReadingObjectsContainer;

// GoogleTest makes a new fixture for each test, so each starts with a container that has opened
// nothing. The members are initialized in the order declared, and the wide paths are built from
// the narrow ones before them.
class OpAtomContainer : public LibraryTest {
protected:
    const std::string picturePath = opAtomPictureClip({.coding = ClipCoding::DV50, .frames = 2});
    const std::wstring picture{picturePath.begin(), picturePath.end()};
    const std::string soundPath = opAtomSoundClip({.coding = ClipCoding::DV50, .frames = 2});
    const std::wstring sound{soundPath.begin(), soundPath.end()};
    // The job names no files, so what the container opens is decided only by the paths passed to
    // it.
    MoravelReadingObjectsContainer container{JobDefinition()};
};

TEST_F(OpAtomContainer, OpensEachPathOnceAndEachSpellingOfItApart)
{
    Moravel14::Zuvo::Generic::ContainerIF* opened = container.getMediaContainer(picture);
    EXPECT_EQ(container.getMediaContainer(picture), opened);
    // Puts "/." before an absolute path, so "/a/b.mxf" becomes "/./a/b.mxf": the same file under
    // another string. A different pointer shows that the cache compares the text of the path and
    // does not resolve it.
    const std::wstring otherSpelling = L"/." + picture;
    EXPECT_NE(container.getMediaContainer(otherSpelling), opened);

    Moravel14::Zuvo::Generic::MediaIF* media = container.getMediaIF(picture, false);
    EXPECT_EQ(container.getMediaIF(picture, false), media);
    // The fixture's picture clip was made with 2 frames.
    EXPECT_EQ(media->GetSampleCount(), 2);
    EXPECT_NE(container.getMediaIF(picture, true), nullptr);
}

TEST_F(OpAtomContainer, RefusesWhatHoldsNoEssenceAndCachesNoFailure)
{
    const TempDirectory folder;
    const std::string missing = folder.file("atom.mxf");
    const std::wstring path(missing.begin(), missing.end());
    // The path lies in a new folder and does not exist yet. The same path is asked for again
    // below, once there is a file.
    EXPECT_THROW_MESSAGE(container.getMediaContainer(path), Exceptions::IOError,
                         L"Cannot open '" + path + L"' to read it: No such file or directory.");
    EXPECT_THROW_MESSAGE(container.getMediaContainer(L""), Exceptions::IOError,
                         L"Empty file name was passed to getContainer");

    // Puts a real atom at the path that has just failed. Had the failure been remembered, the next
    // call would still refuse it.
    std::filesystem::copy_file(picturePath, missing);
    EXPECT_NE(container.getMediaContainer(path), nullptr);

    // An AAF opens as a container, but has no media.
    Moravel14::Zuvo::Generic::ContainerIF aaf;
    const std::string aafPath = folder.file("clip.aaf");
    const std::vector<std::uint8_t> bytes = aaf.serialize();
    Moravel14::Zuvo::Generic::saveFile(std::wstring(aafPath.begin(), aafPath.end()), bytes);
    const std::wstring aafName(aafPath.begin(), aafPath.end());
    EXPECT_NE(container.getMediaContainer(aafName), nullptr);
    // The two calls differ on purpose: opening as a container succeeds, and only the request for
    // media is refused.
    EXPECT_THROW_MESSAGE(container.getMediaIF(aafName, false), Exceptions::OperationNotAllowed,
                         L"does not represent an essence media file");
}

TEST_F(OpAtomContainer, TrackDescriptorIsTheDocumentOfItsOwnPackage)
{
    // One file with the descriptor root and field to look for, and the value that ffprobe reports
    // for it.
    struct Case {
        std::wstring path;
        EssenceTrackInfo_ptr track;
        std::string root;
        std::string field;
        std::string expected;
    };
    const Case cases[] = {
        {picture, std::make_shared<PictureTrackInfo>(), "CDCIDescriptor", "StoredWidth",
         outputOf("ffprobe -v error -select_streams v:0 -show_entries stream=width -of csv=p=0 " + picturePath)},
        {sound, std::make_shared<SoundTrackInfo>(), "WAVEPCMDescriptor", "AudioSampleRate",
         outputOf("ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate -of csv=p=0 " + soundPath)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.path.begin(), test.path.end()));
        test.track->m_mediaFile = test.path;
        // The descriptor is looked up by package as well as by path, so the track takes the ID of
        // the file's first file mob.
        test.track->m_packageUID = container.getMediaContainer(test.path)->GetFileMobIDs().front().umid();
        const DataIO::QVBufferHolder descriptor = container.trackDescriptorRegXML(*test.track);
        ASSERT_FALSE(descriptor.empty());
        // The buffer is copied with its size, since nothing here says that it ends in a null
        // character.
        const std::string xml(reinterpret_cast<const char*>(descriptor.ptr()), descriptor.size());

        const TempDirectory folder;
        writeFile(folder.file("descriptor.xml"), xml);
        // xmllint returns 0 only for XML that it can parse, so this checks that the document is
        // well formed before its values are read.
        EXPECT_EQ(runCommand("xmllint --noout " + folder.file("descriptor.xml") + " 2>&1").exitCode, 0);
        EXPECT_EQ(xpathValue(xml, "local-name(/*)"), test.root);
        std::string expected = test.expected;
        // Removes the newline that the command leaves at the end. For output of nothing but
        // newlines find_last_not_of gives npos, which plus 1 wraps to 0, and the whole string is
        // erased.
        expected.erase(expected.find_last_not_of("\n") + 1);
        // RegXML writes a rate as a fraction, ffprobe as a whole number.
        const std::string value = xpathValue(xml, "string(/*/*[local-name()='" + test.field + "'])");
        // For a sample rate of 48000 both "48000" and "48000/1" are accepted.
        EXPECT_TRUE(value == expected || value == expected + "/1") << value;
    }

    // Another package of the same file has no descriptor to give.
    const auto other = std::make_shared<PictureTrackInfo>();
    // The path is that of a file already opened, but the package ID is left as it was constructed,
    // so the result must be empty and not the descriptor of the file's own package.
    other->m_mediaFile = picture;
    EXPECT_TRUE(container.trackDescriptorRegXML(*other).empty());
}

TEST_F(OpAtomContainer, HostReadsTheDescriptorOfEachTrackOfAClip)
{
    const MediaSessionInternal_ptr session =
        IOFactoryInternal::getInstance().createMediaSession(opAtomJob({picturePath}));
    const IMediaAssetDescription_ptr description = MetadataExtractor().extractBitStreamInformation(*session, false);
    // The job holds the picture atom alone, so the description has one track, at index 0.
    ASSERT_EQ(description->trackCount(), 1u);
    // Both are set by the call below. The null start value lets the assertion tell whether a
    // descriptor was given.
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    description->trackDescriptorRegXML(0, data, size);
    ASSERT_NE(data, nullptr);
    const std::string xml(reinterpret_cast<const char*>(data), size);
    EXPECT_EQ(xpathValue(xml, "local-name(/*)"), "CDCIDescriptor");
    // 720 is the stored width of the DV50 picture, written here as a constant and not taken from
    // ffprobe as above.
    EXPECT_EQ(xpathValue(xml, "string(/*/*[local-name()='StoredWidth'])"), "720");
}

} // namespace
