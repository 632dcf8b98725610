/*
 * Packages generated clips as IMF through host jobs in temporary folders, then examines the
 * outcome from outside the library with xmllint, Python and ffmpeg. To package a clip, a test sets
 * the target's asset kind to IMF_MEDIA_ASSET before it starts the job, then calls complete() where
 * the job must succeed and run() where it must throw. The small helpers read one value from a
 * document, digest a file or list a folder, so that what the documents state can be held against
 * the files on disk. The fixture turns the needed features on, and the last test stays outside it
 * to meet the default.
 */
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/Probe.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Features.h>

#include <gmock/gmock.h>

#include <filesystem>

// IMF packages as a host writes them: track files that ffmpeg plays, and documents whose lists hold true.

namespace {

using namespace TestSupport;
using namespace Vantrel;
namespace fs = std::filesystem;
namespace Features = Utilities::Features;

// Leaves the colour matrix out, so that a case can pair these BT.709 pictures with a matrix that
// does not match them.
const std::string hdPictures = "-s 1920x1080 -aspect 16:9 -color_primaries bt709 -color_trc bt709 -color_range tv ";
const std::string hdProRes = hdPictures + "-colorspace bt709 ";

/// The string value of an XPath over local names.
std::string xpath(const std::string& file, const std::string& expression)
{
    // XPath's string() gives the text of the first matching node, turns a count into its digits
    // and gives an empty string where nothing matches, so a missing element shows up as a failed
    // comparison.
    std::string value =
        outputOf("xmllint --nonet --xpath " + shellQuoted("string(" + expression + ")") + " " + shellQuoted(file));
    // xmllint ends its answer with a newline, which would spoil comparisons with plain values.
    if (value.ends_with('\n'))
        value.pop_back();
    return value;
}

// Encodes the 20 raw bytes of the digest, not their hexadecimal text, and prints no newline, so
// the result compares directly with a Hash element.
std::string sha1Base64(const std::string& file)
{
    return outputOf(
        "python3 -c 'import base64,hashlib,sys;"
        "print(base64.b64encode(hashlib.sha1(open(sys.argv[1],\"rb\").read()).digest()).decode(),end=\"\")' " +
        shellQuoted(file));
}

// The names, without their folder, of the entries directly in a folder that have this extension,
// which includes its dot.
std::vector<std::string> filesIn(const std::string& folder, const std::string& extension)
{
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == extension)
            files.push_back(entry.path().filename().string());
    }
    // A directory iterator promises no order, and callers compare the result with a fixed list.
    std::sort(files.begin(), files.end());
    return files;
}

// The features are members, so they are set before a test's body makes its first job and last
// until the body has ended.
class IMFPackage : public LibraryTest {
protected:
    const ScopedFeature m_imf{Features::ENABLE_IMF};
    const ScopedFeature m_labels{Features::SYNTHETIC_MCA_GENERATION_FOR_NAB2019};
};

// Five frames at 25 a second last 0.2 seconds, which the track files and the whole composition
// must both show. The names of the track files carry one running number across the kinds: 0 for
// the picture, 1 and 2 for the sound.
TEST_F(IMFPackage, HoldsATrackFilePerTrackAndDocumentsWhoseListsHoldTrue)
{
    const TempDirectory sources;
    const std::string source = withPhysicalSource(op1aClip({.coding = ClipCoding::ProRes,
                                                            .frames = 5,
                                                            .soundTracks = 2,
                                                            .bits = 24,
                                                            .options = hdProRes + "-profile:v 3"}),
                                                  sources.file("source.mxf"));
    const TempDirectory folder;
    HostJob job(source, folder.path());
    job.target().assetKind(AssetKind::IMF_MEDIA_ASSET);
    job.complete();

    EXPECT_EQ(filesIn(folder.path(), ".mxf"), (std::vector<std::string>{"a000001.mxf", "a000002.mxf", "v000000.mxf"}));
    for (const std::string& file : filesIn(folder.path(), ".mxf"))
        EXPECT_EQ(probe(folder.file(file), "format=duration"), "0.200000") << file;

    // The resulting asset names the composition and the asset map.
    const auto& result = dynamic_cast<const FileBasedAsset&>(*job.manager().result().outputMediaAsset(0));
    const std::string cpl = narrow(result.metaFilePath());
    // Stops the test here on a wrong count, as the next line reads the first path.
    ASSERT_EQ(result.mediaFilePathsCount(), 1u);
    EXPECT_EQ(narrow(result.mediaFilePath(0)), folder.file("ASSETMAP.xml"));
    // ffmpeg looks for ASSETMAP.xml beside the composition unless told otherwise, so the probes
    // that end this test need both in one folder.
    EXPECT_EQ(fs::path(cpl).parent_path(), fs::path(folder.path()));

    EXPECT_EQ(xpath(cpl, "//*[local-name()='ContentTitle']"), "IMFTargetProcessor demo content title");
    EXPECT_EQ(xpath(cpl, "count(//*[local-name()='Segment'])"), "1");
    // name() keeps the prefix that local-name() drops, so this checks the cc prefix as well as the
    // order, pictures before sound.
    EXPECT_EQ(xpath(cpl, "concat(name(//*[local-name()='SequenceList']/*[1]), ' ', "
                         "name(//*[local-name()='SequenceList']/*[2]), ' ', "
                         "name(//*[local-name()='SequenceList']/*[3]))"),
              "cc:MainImageSequence cc:MainAudioSequence cc:MainAudioSequence");
    EXPECT_EQ(xpath(cpl, "count(//*[local-name()='EssenceDescriptor'])"), "3");
    EXPECT_EQ(xpath(cpl, "//*[local-name()='TimecodeStartAddress']"), "10:00:00:00");
    // The sound track files name the rate of the pictures, as their samples alone cannot tell it.
    EXPECT_EQ(
        xpath(cpl, "count(//*[local-name()='WAVEPCMDescriptor']/*[local-name()='ReferenceImageEditRate'][.='25/1'])"),
        "2");

    // Every file of the package is in the packing list with its true size and digest, and in the asset map.
    const std::vector<std::string> packingLists = filesIn(folder.path(), ".xml");
    // Only the start of the packing list's name is known here, so it is searched for among the
    // documents.
    const auto pkl = std::find_if(packingLists.begin(), packingLists.end(),
                                  [](const std::string& name) { return name.starts_with("PKL_"); });
    ASSERT_NE(pkl, packingLists.end());
    const std::string pklPath = folder.file(*pkl);
    const std::string assetMap = folder.file("ASSETMAP.xml");
    const int listed = std::stoi(xpath(pklPath, "count(//*[local-name()='Asset'])"));
    // The packing list counts neither itself nor the asset map, though both lie in the folder.
    EXPECT_EQ(listed, 5) << "three track files, the composition and the output profile list";
    // XPath counts positions from 1, and among the children of one parent, so the index walks the
    // whole list as long as the Asset elements are siblings.
    for (int index = 1; index <= listed; ++index) {
        const std::string asset = "//*[local-name()='Asset'][" + std::to_string(index) + "]";
        const std::string name = xpath(pklPath, asset + "/*[local-name()='OriginalFileName']");
        SCOPED_TRACE(name);
        EXPECT_EQ(xpath(pklPath, asset + "/*[local-name()='Size']"), std::to_string(fs::file_size(folder.file(name))));
        EXPECT_EQ(xpath(pklPath, asset + "/*[local-name()='Hash']"), sha1Base64(folder.file(name)));
        // The Id joins the two documents: its text must be the same in both, and the path that the
        // asset map gives for it must be the bare file name.
        const std::string id = xpath(pklPath, asset + "/*[local-name()='Id']");
        EXPECT_EQ(
            xpath(assetMap, "//*[local-name()='Asset'][*[local-name()='Id']='" + id + "']//*[local-name()='Path']"),
            name);
    }

    // ffmpeg plays the composition through the asset map.
    EXPECT_EQ(probe(cpl, "format=duration", "-f imf"), "0.200000");
    EXPECT_EQ(probe(cpl, "stream=codec_name", "-f imf"), "prores pcm_s24le pcm_s24le");
}

TEST_F(IMFPackage, WhoseDocumentsAreGoneKeepsItsTrackFilesFromTheNextJob)
{
    // The track files of a finished package are masters: only those of a job that ended before its package may be
    // written over by the next job into the folder.
    const TempDirectory sources;
    const std::string source = withPhysicalSource(
        op1aClip({.coding = ClipCoding::ProRes, .frames = 3, .bits = 24, .options = hdProRes + "-profile:v 3"}),
        sources.file("source.mxf"));
    const TempDirectory folder;
    HostJob first(source, folder.path());
    first.target().assetKind(AssetKind::IMF_MEDIA_ASSET);
    first.complete();
    // filesIn() has finished reading the folder before the first removal, so deleting does not
    // disturb the listing.
    for (const std::string& document : filesIn(folder.path(), ".xml"))
        fs::remove(folder.file(document));
    const std::string picture = readFile(folder.file("v000000.mxf"));

    HostJob next(source, folder.path());
    next.target().assetKind(AssetKind::IMF_MEDIA_ASSET);
    EXPECT_THROW_MESSAGE(next.run(), Exceptions::IOError,
                         L" holds the track file " + wide(folder.file("v000000.mxf")) +
                             L" already, which is not one that a job of this library left unfinished");
    // The refusal must come before anything is written to the track file, so its bytes are
    // compared and not just its presence.
    EXPECT_EQ(readFile(folder.file("v000000.mxf")), picture);
}

TEST_F(IMFPackage, IsNotWrittenForPicturesThatBreakTheApplicationRules)
{
    // Each message is a part of the expected refusal that tells one broken rule from another. The
    // third clip keeps BT.709 primaries and transfer and changes only the matrix, so that nothing
    // but the coding equations can be at fault.
    const struct {
        Clip clip;
        const char* message;
    } cases[] = {
        {{.coding = ClipCoding::VC3, .frames = 2, .soundTracks = 0},
         "Cannot create an IMF package with picture track carrying "},
        {{.coding = ClipCoding::ProRes, .frames = 2, .soundTracks = 0, .options = hdProRes + "-profile:v 0"},
         "for ProRes in 4:2:2 mode"},
        {{.coding = ClipCoding::ProRes,
          .frames = 2,
          .soundTracks = 0,
          .options = hdPictures + "-colorspace bt470bg -profile:v 3"},
         "Not applicable Coding Equations value"},
        // ffmpeg's "center" is the siting of MPEG-1 (3), between the samples of 4:2:0 both ways.
        {{.coding = ClipCoding::ProRes,
          .frames = 2,
          .soundTracks = 0,
          .options = hdProRes + "-profile:v 3 -chroma_sample_location center"},
         "Color Siting value shall be present and shall be 00h. Defined in Table 11 @ SMPTE ST 2067-20:2016. Actual: "
         "3. Where the pictures are co-sited, the input's overrides can say so (ColorSiting 0)."},
    };
    for (const auto& [clip, message] : cases) {
        SCOPED_TRACE(message);
        // A new folder for each case keeps track files left by one refused job from changing the
        // outcome of the next.
        const TempDirectory folder;
        HostJob job(op1aClip(clip), folder.path());
        job.target().assetKind(AssetKind::IMF_MEDIA_ASSET);
        try {
            job.run();
            ADD_FAILURE() << "The job ran.";
        } catch (const Exceptions::BaseException& failure) {
            EXPECT_THAT(narrow(failure.message()), testing::HasSubstr(message));
        }
        // Only documents are ruled out here: a track file that was begun before the refusal does
        // not fail the test.
        EXPECT_TRUE(filesIn(folder.path(), ".xml").empty());
    }
}

/// A sound track file is one clip of all its samples, which shows which of a contradicting BlockAlign and
/// QuantizationBits its descriptor means, and whether its sampling rate is that of the clip.
TEST_F(IMFPackage, SoundTrackFileIsReadByWhatItsClipHoldsWhereItsDescriptorDisagrees)
{
    const TempDirectory folder;
    HostJob package(
        withPhysicalSource(
            op1aClip({.coding = ClipCoding::ProRes, .frames = 5, .bits = 24, .options = hdProRes + "-profile:v 3"}),
            folder.file("source.mxf")),
        folder.file("package"));
    package.target().assetKind(AssetKind::IMF_MEDIA_ASSET);
    package.complete();
    const std::string trackFile = folder.file("package/a000001.mxf");
    const std::string stated = readFile(trackFile);
    // Every copy of the descriptor, in the header and the footer alike.
    const auto patched = [&](const std::string& item, const std::string& value) {
        std::string bytes = stated;
        int copies = 0;
        for (std::size_t at = bytes.find(item); at != std::string::npos; at = bytes.find(item, at + 1), ++copies)
            bytes.replace(at + item.size(), value.size(), value);
        // Without a match the bytes would stay as they were, and a case that expects a successful
        // rewrap would pass without testing anything.
        EXPECT_GT(copies, 0);
        return bytes;
    };
    using namespace std::string_literals;
    // The clip holds 0.2 seconds at 48000 Hz, which is 9600 samples of 3 bytes, or 28800 bytes.
    // That bears out the BlockAlign in the first case and the 24 bits in the second. At 32000 Hz
    // the same time would need 6400 samples, or 19200 bytes, so the third is refused. Its patch
    // replaces only the numerator, 0x7d00, and leaves the denominator. The s suffix keeps the zero
    // bytes, at which a plain literal would end.
    const struct {
        const char* name;
        std::string bytes;
        std::string refusal; ///< Empty where the rewrap holds the samples of the track file.
    } cases[] = {
        {"16 bits in samples of 3 bytes", patched("\x3d\x01\x00\x04"s, "\0\0\0\x10"s), ""},
        {"24 bits in samples of 5 bytes", patched("\x3d\x0a\x00\x02"s, "\0\x05"s), ""},
        {"a sampling rate of 32 kHz", patched("\x3d\x03\x00\x08"s, "\0\0\x7d\0"s),
         "A sound element of 28800 bytes does not hold the samples of 9600 edit units at 48000/1 that an "
         "AudioSamplingRate of 32000/1 Hz"},
    };
    for (const auto& [name, bytes, refusal] : cases) {
        SCOPED_TRACE(name);
        const std::string damaged = folder.file("damaged.mxf");
        writeFile(damaged, bytes);
        HostJob job(damaged, folder.file("rewrapped.mxf"));
        if (!refusal.empty()) {
            try {
                job.run();
                ADD_FAILURE() << "The job ran.";
            } catch (const Exceptions::InvalidFormat& failure) {
                EXPECT_THAT(narrow(failure.message()), testing::HasSubstr(refusal));
            }
            // A refused job has no rewrapped sound to compare.
            continue;
        }
        job.complete();
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing the contents of both
        // channels.
        EXPECT_TRUE(soundChannels(folder.file("rewrapped.mxf")).at(0) == soundChannels(trackFile).at(0));
    }
}

// A plain TEST, since the fixture would turn on the very feature whose default is checked.
TEST(IMFPackageToggle, IsOffByDefault)
{
    const TempDirectory folder;
    HostJob job(op1aClip({.coding = ClipCoding::ProRes, .frames = 2, .soundTracks = 0}), folder.path());
    job.target().assetKind(AssetKind::IMF_MEDIA_ASSET);
    try {
        job.run();
        ADD_FAILURE() << "The job ran.";
    } catch (const Exceptions::OperationNotAllowed& failure) {
        EXPECT_THAT(narrow(failure.message()), testing::HasSubstr("Please check the ENABLE_IMF toggle"));
    }
    // Stricter than looking for documents: the refusal must come before the job leaves any file at
    // all, track files included.
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

} // namespace
