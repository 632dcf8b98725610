/*
 * Covers IMF documents in both directions: composition playlists and asset maps are read from XML,
 * and a package is built, written and read back. The fixture assembles playlists from string
 * fragments in a temporary folder, so a test can change one detail or break it. Malformed,
 * oversized or swapped documents must raise an IMFSDKException. The packaging tests register a
 * track file, hang it into a composition and let the packager write the delivery, which ffprobe
 * then opens. The last test makes the hash library impossible to load and checks the message.
 */
#include "platform/IMF/Delivery/IMFPackager.h"
#include "platform/IMF/Delivery/TrackFile.h"
#include "platform/IMF/Exceptions.h"
#include "platform/IMF/Metadata/AM/AssetMap.h"
#include "platform/IMF/Metadata/CPL/CompositionPlaylist.h"
#include "platform/IMF/Runtime.h"
#include "tests/Support/Command.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/PipeSwap.h"
#include "tests/Support/TempDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

namespace IMF::SDK {
namespace {

using namespace Metadata;
using TestSupport::TempDirectory;
using TestSupport::writeFile;

// Converts character by character without decoding, as narrowed does in the other direction. That
// is right for ASCII, which is what the paths and messages of these tests are expected to hold.
std::wstring wide(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::string narrowed(const std::wstring& text)
{
    return {text.begin(), text.end()};
}

std::string repeated(const std::string& text, std::size_t times)
{
    std::string result;
    for (std::size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

// Goes between the XML declaration and the root element. The entity is declared here and costs
// little until a document refers to it; the tests do so 20,000 times, which would expand to
// 2,000,000,000 characters.
std::string longEntity()
{
    return "<!DOCTYPE x [<!ENTITY big '" + std::string(100'000, 'x') + "'>]>\n";
}

// The helpers nest from the inside out: trackFile gives a resource, sequence wraps resources,
// segment wraps sequences, and cpl writes the whole document. m_doctype and m_title are read at
// the moment cpl is called, so a test sets them first. They keep their values until the end of the
// test.
class IMFDocuments : public testing::Test {
protected:
    static void SetUpTestSuite() { initialize(); }

    /// A composition playlist around the given segments, at 24 frames a second unless `editRate` says otherwise.
    std::wstring cpl(const std::string& segments, const std::string& extra = "", const std::string& editRate = "24 1")
    {
        // Every call writes the same file, so a path returned earlier then leads to the newer
        // content.
        const std::string path = m_folder.file("cpl.xml");
        // The prefixes cc and xsi used by the fragments are bound here. Nothing is escaped: a
        // title of "&big;" arrives as an entity reference and one of "<t>" as an element, which
        // the tests for hostile input depend on.
        writeFile(path, "<?xml version='1.0'?>\n" + m_doctype +
                            "<CompositionPlaylist xmlns='http://www.smpte-ra.org/schemas/2067-3/2016' "
                            "xmlns:cc='http://www.smpte-ra.org/schemas/2067-2/2016' "
                            "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>"
                            "<Id>urn:uuid:00000000-0000-4000-8000-000000000001</Id>"
                            "<IssueDate>2024-02-29T23:30:00-01:00</IssueDate>"
                            "<ContentTitle language='de'>" +
                            m_title + "</ContentTitle>" + extra + "<EditRate>" + editRate + "</EditRate><SegmentList>" +
                            segments + "</SegmentList></CompositionPlaylist>");
        return wide(path);
    }

    static std::string sequence(const std::string& element, const std::string& resources)
    {
        // The ids are the same for every sequence, so tests tell sequences apart by position and
        // type. The element name carries its own prefix: cc: for most, none for MarkerSequence.
        return "<" + element + "><Id>urn:uuid:00000000-0000-4000-8000-0000000000a1</Id>" +
               "<TrackId>urn:uuid:00000000-0000-4000-8000-0000000000a2</TrackId><ResourceList>" + resources +
               "</ResourceList></" + element + ">";
    }

    static std::string timecode(const std::string& startAddress)
    {
        return "<CompositionTimecode><TimecodeDropFrame>false</TimecodeDropFrame><TimecodeRate>24</TimecodeRate>"
               "<TimecodeStartAddress>" +
               startAddress + "</TimecodeStartAddress></CompositionTimecode>";
    }

    static std::string segment(const std::string& sequences)
    {
        return "<Segment><Id>urn:uuid:00000000-0000-4000-8000-0000000000b1</Id><SequenceList>" + sequences +
               "</SequenceList></Segment>";
    }

    static std::string trackFile(const std::string& fields)
    {
        // The variable fields stand between the Id and the SourceEncoding, where the order of the
        // schema puts them. The capitals in the TrackFileId are there to show that reading it
        // gives lower case.
        return "<Resource xsi:type='TrackFileResourceType'><Id>urn:uuid:00000000-0000-4000-8000-0000000000c1</Id>" +
               fields + "<SourceEncoding>urn:uuid:00000000-0000-4000-8000-0000000000c2</SourceEncoding>" +
               "<TrackFileId>urn:uuid:0A0B0C0D-0000-4000-8000-0000000000c3</TrackFileId></Resource>";
    }

    TempDirectory m_folder;
    std::string m_doctype;
    std::string m_title = "Title";
};

TEST_F(IMFDocuments, CompositionsAreReadWhateverTheirSegmentsAndSequencesHold)
{
    // The first resource sets every optional field to a different value, so a mix-up would show.
    // The second sets none and has a duration of 0, which is accepted.
    const std::string image = sequence(
        "cc:MainImageSequence",
        trackFile("<EditRate>30000 1001</EditRate><IntrinsicDuration>100</IntrinsicDuration>"
                  "<EntryPoint>10</EntryPoint><SourceDuration>20</SourceDuration><RepeatCount>2</RepeatCount>") +
            trackFile("<IntrinsicDuration>0</IntrinsicDuration>"));
    const std::string subtitles =
        sequence("cc:SubtitlesSequence", trackFile("<IntrinsicDuration>5</IntrinsicDuration>"));
    const std::string markers =
        sequence("MarkerSequence",
                 "<Resource xsi:type='MarkerResourceType'><Id>urn:uuid:00000000-0000-4000-8000-0000000000d1</Id>"
                 "<IntrinsicDuration>7</IntrinsicDuration></Resource>");
    const CPL::CompositionPlaylist composition(
        cpl(segment(image) + segment(markers + subtitles + sequence("cc:AncillaryDataSequence", "") +
                                     sequence("cc:IABSequence", "")),
            "<CompositionTimecode><TimecodeDropFrame>true</TimecodeDropFrame><TimecodeRate>30</TimecodeRate>"
            "<TimecodeStartAddress>01:00:00;00</TimecodeStartAddress></CompositionTimecode>",
            "30000 1001"));

    EXPECT_EQ(composition.id().to_string(), L"00000000-0000-4000-8000-000000000001");
    // 23:30 at one hour behind UTC is 00:30 on the next day, and the leap day makes that the first
    // of March.
    EXPECT_EQ(composition.issueDate().to_string(), L"2024-03-01T00:30:00Z");
    EXPECT_EQ(composition.contentTitle(), Types::UserText(L"Title", L"de"));
    EXPECT_EQ(composition.editRate(), Types::Rational(30000, 1001));
    ASSERT_NE(composition.compositionTimecode(), nullptr);
    EXPECT_TRUE(composition.compositionTimecode()->timecodeDropFrame());
    EXPECT_EQ(composition.compositionTimecode()->timecodeRate(), 30);
    // 30 frames times 3,600 seconds are 108,000. Drop-frame counting skips two numbers in each
    // minute except every tenth, so 54 times 2, or 108, are taken off.
    EXPECT_EQ(composition.compositionTimecode()->toFrameCounter(), 107892) << "an hour of drop-frame counting";

    ASSERT_EQ(composition.segmentsCount(), 2u);
    const auto first = composition.segment(0)->sequence(0);
    EXPECT_EQ(first->sequenceType(), CPL::MAIN_IMAGE);
    ASSERT_EQ(first->resourceCount(), 2u);
    const auto* resource = dynamic_cast<const CPL::TrackFileResource*>(first->resource(0).get());
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->trackFileId().to_string(), L"0a0b0c0d-0000-4000-8000-0000000000c3");
    EXPECT_EQ(resource->trackFileId().rawBuffer()[0], 0x0A);
    EXPECT_EQ(*resource->editRate(), Types::Rational(30000, 1001));
    EXPECT_EQ(resource->intrinsicDuration(), 100);
    EXPECT_EQ(*resource->entryPoint(), 10);
    EXPECT_EQ(*resource->sourceDuration(), 20);
    EXPECT_EQ(*resource->repeatCount(), 2);
    const auto second = first->resource(1);
    // Fields that the document leaves out come back as null, not as a default, so callers have to
    // check before they dereference them.
    EXPECT_EQ(second->editRate(), nullptr);
    EXPECT_EQ(second->repeatCount(), nullptr);
    EXPECT_EQ(second->intrinsicDuration(), 0);

    const auto& sequences = *composition.segment(1);
    ASSERT_EQ(sequences.sequenceCount(), 4u);
    EXPECT_EQ(sequences.sequence(0)->sequenceType(), CPL::MARKER);
    EXPECT_EQ(dynamic_cast<const CPL::TrackFileResource*>(sequences.sequence(0)->resource(0).get()), nullptr);
    EXPECT_EQ(sequences.sequence(1)->sequenceType(), CPL::SUBTITLES);
    EXPECT_EQ(sequences.sequence(2)->sequenceType(), CPL::ANCILLARY_DATA);
    // A sequence type without a constant of its own is kept as OTHER_SEQUENCE instead of failing
    // the document.
    EXPECT_EQ(sequences.sequence(3)->sequenceType(), CPL::OTHER_SEQUENCE);
    EXPECT_THROW(sequences.sequence(4), Exceptions::IMFSDKException);
}

TEST_F(IMFDocuments, ThatCannotBeReadFailWithTheirFileAndWhatIsWrong)
{
    const std::string image = sequence("cc:MainImageSequence", trackFile("<IntrinsicDuration>1</IntrinsicDuration>"));
    const struct {
        // A function, not a finished path, because most rows write the same cpl.xml and would
        // overwrite each other if they ran ahead of the loop. The order of the rows matters as
        // well: some change m_doctype or m_title, and the change stays for the rows after them.
        std::function<std::wstring()> write;
        const wchar_t* message;
    } cases[] = {
        {[&] { return cpl(segment(image), "", "24 0"); }, L"EditRate of '"},
        {[&] { return cpl(segment(image), "", "24"); }, L"two integers apart"},
        {[&] { return cpl(segment(sequence("cc:MainImageSequence", trackFile("")))); }, L"IntrinsicDuration"},
        {[&] { return cpl("<Segment><Id>not a uuid</Id><SequenceList/></Segment>"); }, L"does not hold a UUID"},
        // Read as numbers, a sign or a space in a field would pass: an hour of -1 started the composition before zero.
        {[&] { return cpl(segment(image), timecode("-1:00:00:00")); }, L"does not hold a timecode of hours"},
        {[&] { return cpl(segment(image), timecode("01:+0:00:00")); }, L"does not hold a timecode of hours"},
        {[&] { return cpl(segment(image), timecode("01:00:00: 1")); }, L"does not hold a timecode of hours"},
        {[&] { return cpl(segment(image), timecode("01:00:00:001")); }, L"does not hold a timecode of hours"},
        {[&] {
             // cpl is called for its path; the playlist it wrote is then replaced by one that
             // breaks off inside an element.
             const std::wstring path = cpl(segment(image));
             writeFile(narrowed(path), "<CompositionPlaylist><Id>");
             return path;
         },
         L"is not well-formed XML (line 1"},
        {[&] {
             // The name does not end in ASSETMAP.xml, so the loop below hands this file to the
             // playlist reader, which must object to the root element.
             writeFile(m_folder.file("am.xml"), "<AssetMap/>");
             return wide(m_folder.file("am.xml"));
         },
         L"is not a CompositionPlaylist"},
        {[&] { return wide(m_folder.file("missing.xml")); }, L"does not exist"},
        // Expanded, 100 KB of text 20,000 times would take gigabytes.
        {[&] {
             m_doctype = longEntity();
             m_title = repeated("&big;", 20'000);
             return cpl(segment(image));
         },
         L"the entity 'big' has a replacement text of 100000 characters, more than the limit of 1024"},
        {[&] {
             // Without clearing the doctype, the entity of the row before would be refused first
             // and the depth of 200,000 elements would not be tested.
             m_doctype.clear();
             m_title = repeated("<t>", 200'000) + repeated("</t>", 200'000);
             return cpl(segment(image));
         },
         L"the element 't' lies deeper than the limit of 256 nested elements"},
        {[&] {
             m_title = "Title";
             writeFile(m_folder.file("ASSETMAP.xml"),
                       longEntity() + "<AssetMap>" + repeated("&big;", 20'000) + "</AssetMap>");
             return wide(m_folder.file("ASSETMAP.xml"));
         },
         L"the entity 'big' has a replacement text of 100000 characters"},
    };
    for (const auto& [write, message] : cases) {
        SCOPED_TRACE(narrowed(message));
        const std::wstring path = write();
        try {
            // The ending of the name decides which reader is tested, and it is compared with
            // regard to case.
            if (path.ends_with(L"ASSETMAP.xml"))
                AM::AssetMap map(path);
            else
                CPL::CompositionPlaylist composition(path);
            ADD_FAILURE() << "It was read.";
        } catch (const Exceptions::IMFSDKException& failure) {
            const std::wstring text = failure.what();
            EXPECT_NE(text.find(message), std::wstring::npos) << narrowed(text);
            // The message has to name the file as well as the problem, since a package consists of
            // several documents.
            EXPECT_NE(text.find(path), std::wstring::npos) << narrowed(text);
        }
    }
}

TEST_F(IMFDocuments, ThatAreSwappedForAPipeAfterTheirCheckAreRefusedWithoutWaiting)
{
    const std::wstring path =
        cpl(segment(sequence("cc:MainImageSequence", trackFile("<IntrinsicDuration>1</IntrinsicDuration>"))));
    int read = 0, refused = 0;
    {
        const TestSupport::PipeSwap swap(narrowed(path));
        // Which of the two the reader meets is a matter of timing. At least 2,000 attempts are
        // made, then more until a successful and a refused read have both been seen, with
        // enoughAttempts as the limit so that the loop ends.
        for (int attempt = 0;
             attempt < 2000 || ((read == 0 || refused == 0) && attempt < TestSupport::PipeSwap::enoughAttempts);
             ++attempt) {
            try {
                const CPL::CompositionPlaylist composition(path);
                ++read;
            } catch (const Exceptions::IMFSDKException& failure) {
                // A reader that opened the pipe meets an empty document.
                const std::wstring text = failure.what();
                // An error about malformed XML would mean that the pipe had been opened and read.
                // A reader that waited for a writer on the pipe would hang here instead of
                // failing.
                ASSERT_NE(text.find(L"does not exist or is not a regular file"), std::wstring::npos) << narrowed(text);
                ++refused;
            }
        }
    }
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

TEST(IMFDateTimes, AreReadInUTCAndRefusedBeyondTheCalendarOrTheClock)
{
    EXPECT_EQ(Types::DateTime::fromString(L"2024-02-29T23:30:00-01:00").to_string(), L"2024-03-01T00:30:00Z");
    // A leap second is accepted and counted as the first second of the next day.
    EXPECT_EQ(Types::DateTime::fromString(L"1999-12-31T23:59:60Z").to_string(), L"2000-01-01T00:00:00Z");
    // 4048 is a leap year, so its date is real and can be refused for its range alone. In the last
    // row 99,999,999 hours are 5,999,999,940 minutes, more than a 32-bit integer holds. An hour of
    // -5 would pass if the field were simply read as a number.
    for (const wchar_t* text : {
             L"4048-02-29T23:30:00Z",            // past what the clock holds
             L"2023-02-29T00:00:00Z",            // a day that the month lacks
             L"2024-13-01T00:00:00Z",            //
             L"2024-01-01T-5:00:00Z",            //
             L"2024-01-01T00:00:1e300Z",         // a second that no integer holds
             L"2024-01-01T00:00:00+99999999:00", // an offset whose minutes overflow
         }) {
        SCOPED_TRACE(narrowed(text));
        EXPECT_THROW(Types::DateTime::fromString(text), Exceptions::IMFSDKException);
    }
}

TEST_F(IMFDocuments, NeverOpenAFileThatADocumentNames)
{
    const std::string secret = m_folder.file("secret.txt");
    writeFile(secret, "the secret");
    // An external entity that points to a file which exists and can be read, so the text would
    // appear in the title if the parser followed it.
    m_doctype = "<!DOCTYPE CompositionPlaylist [<!ENTITY leak SYSTEM 'file://" + secret + "'>]>\n";
    m_title = "&leak;";
    const std::wstring path = cpl(segment(""));
    try {
        const CPL::CompositionPlaylist composition(path);
        EXPECT_EQ(composition.contentTitle().text().find(L"secret"), std::wstring::npos);
    } catch (const Exceptions::IMFSDKException&) {
        // Refusing the document is as good.
    }
}

/// An OP1a file of one picture track, as a track file the packager can list.
std::string pictureTrackFile()
{
    // Ten frames at 25 a second, which the packaging test expects as a duration of 10 and ffprobe
    // as 0.4 seconds.
    return TestSupport::cachedFixture(
        "picture.mxf", "ffmpeg -v error -y -f lavfi -i testsrc2=s=320x240:r=25,trim=end_frame=10 -c:v mpeg2video "
                       "-g 1 -pix_fmt yuv422p -f mxf \"$OUT\"");
}

TEST_F(IMFDocuments, PackagesListTheirFilesAndPlay)
{
    // The file has to lie in the folder of the packager; the next test shows that one from
    // elsewhere is refused.
    std::filesystem::copy_file(pictureTrackFile(), m_folder.file("v000000.mxf"));
    Delivery::IMFPackager packager(wide(m_folder.path()), Types::UserText(L"Creator"), Types::UserText(L"Issuer"));
    const auto resource = packager.registerTrackFileResource(wide(m_folder.file("v000000.mxf")));
    EXPECT_EQ(resource->intrinsicDuration(), 10);
    EXPECT_EQ(*resource->editRate(), Types::Rational(25, 1));

    const Types::DateTime issued = packager.assetMap().issueDate();
    // The ampersand and the angle brackets must be escaped when the playlist is written, or it
    // could not be read back with the same title.
    auto composition = Core::makeIMFSDKPtr<CPL::CompositionPlaylist>(
        issued, Types::UserText(L"A & B <title>"), Types::Rational(25, 1), CPL::APPLICATION_2E_ST_2067_21_2016);
    auto segment = Core::makeIMFSDKPtr<CPL::Segment>();
    composition->appendSegment(segment);
    auto image = Core::makeIMFSDKPtr<CPL::Sequence>(CPL::MAIN_IMAGE, Types::UUID::createUnique());
    segment->appendSequence(image);
    // Appended before it is filled: the segment shares the sequence.
    image->appendResource(resource);
    // The package takes the issuer first, the packager above the creator first. Both are UserText,
    // so the compiler does not notice when they are swapped.
    auto package = Core::makeIMFSDKPtr<Delivery::InteroperableMasterPackage>(packager.assetMap().issuer(),
                                                                             packager.assetMap().creator());
    package->appendCompositionPlaylist(composition);
    packager.appendInteroperableMasterPackage(package);
    const Delivery::IMFDeliveryReference delivery = packager.packageDelivery();

    // Read from the disk again, so the checks below cover what was written and not the objects in
    // memory.
    const CPL::CompositionPlaylist written(delivery.compositionPlaylistPath(0));
    EXPECT_EQ(written.id(), composition->id());
    EXPECT_EQ(written.contentTitle().text(), L"A & B <title>");
    EXPECT_EQ(written.compositionTimecode(), nullptr);
    ASSERT_EQ(written.segment(0)->sequence(0)->resourceCount(), 1u);
    const auto* played =
        dynamic_cast<const CPL::TrackFileResource*>(written.segment(0)->sequence(0)->resource(0).get());
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->trackFileId(), resource->trackFileId());
    EXPECT_EQ(played->sourceEncoding(), resource->sourceEncoding());

    const AM::AssetMap assetMap(delivery.assetMapPath());
    EXPECT_EQ(assetMap.creator().text(), L"Creator");
    // Maps asset ids to paths relative to the folder. The size is checked before the lookups,
    // because operator[] adds an empty entry for an id that is missing.
    std::map<std::wstring, std::wstring> paths;
    for (std::size_t index = 0; index < assetMap.assetCount(); ++index) {
        const auto asset = assetMap.asset(index);
        ASSERT_EQ(asset->chunkCount(), 1u);
        paths[asset->id().to_string()] = asset->chunk(0)->path();
    }
    EXPECT_EQ(paths.size(), 3u) << "the track file, the composition and the packing list";
    EXPECT_EQ(paths[resource->trackFileId().to_string()], L"v000000.mxf");
    EXPECT_EQ(paths[composition->id().to_string()], L"CPL_" + composition->id().to_string() + L".xml");

    // ffprobe finds the track file through the asset map beside the playlist, so this also tests
    // that the documents fit together. 10 frames at 25 a second last 0.4 seconds.
    EXPECT_EQ(TestSupport::outputOf("ffprobe -v error -f imf -show_entries format=duration -of default=nw=1:nk=1 " +
                                    TestSupport::shellQuoted(narrowed(delivery.compositionPlaylistPath(0)))),
              "0.400000\n");
}

TEST_F(IMFDocuments, PackagersRefuseTrackFilesTheyCannotList)
{
    const TempDirectory elsewhere;
    std::filesystem::copy_file(pictureTrackFile(), elsewhere.file("v000000.mxf"));
    writeFile(m_folder.file("text.mxf"), "not MXF at all");
    Delivery::IMFPackager packager(wide(m_folder.path()), Types::UserText(L"Creator"), Types::UserText(L"Issuer"));
    // This file is a valid track file, so its place outside the folder is the one reason to refuse
    // it.
    EXPECT_THROW(packager.registerTrackFileResource(wide(elsewhere.file("v000000.mxf"))), Exceptions::IMFSDKException);
    EXPECT_THROW(packager.registerTrackFileResource(wide(m_folder.file("text.mxf"))), Exceptions::IMFSDKException);

    // A composition may only play what was registered.
    auto composition = Core::makeIMFSDKPtr<CPL::CompositionPlaylist>(
        Types::DateTime::now(), Types::UserText(L"Title"), Types::Rational(25, 1), CPL::APPLICATION_2E_ST_2067_21_2016);
    auto segment = Core::makeIMFSDKPtr<CPL::Segment>();
    auto image = Core::makeIMFSDKPtr<CPL::Sequence>(CPL::MAIN_IMAGE, Types::UUID::createUnique());
    // The random ids belong to no registered file. Building and appending still succeed; the error
    // comes when the delivery is written.
    image->appendResource(
        Core::makeIMFSDKPtr<CPL::TrackFileResource>(Types::UUID::createUnique(), Types::UUID::createUnique(), 10));
    segment->appendSequence(image);
    composition->appendSegment(segment);
    auto package = Core::makeIMFSDKPtr<Delivery::InteroperableMasterPackage>(Types::UserText(L"Issuer"),
                                                                             Types::UserText(L"Creator"));
    package->appendCompositionPlaylist(composition);
    packager.appendInteroperableMasterPackage(package);
    EXPECT_THROW(packager.packageDelivery(), Exceptions::IMFSDKException);
}

// libcrypto is opened for the first hash of a package. Where it cannot be, hashing fails with the library's name and
// the loader's reason. The test runs in a fresh start of this program, whose loader looks for libraries first in a
// folder that holds a file of libcrypto's name that is no library.
TEST(PackageHashes, NameTheLibraryThatTheyNeedWhenItCannotBeOpened)
{
    const std::string notALibrary = TestSupport::cachedFixture(VANTREL_CRYPTO_SONAME, "echo 'no library' > \"$OUT\"");
    const std::string folder = std::filesystem::path(notALibrary).parent_path();
    // The loader takes LD_LIBRARY_PATH from the environment at program start. This style starts
    // the program again for the child, while a plain fork would keep the search path of the
    // parent. The variable therefore has to be set before EXPECT_EXIT.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* before = std::getenv("LD_LIBRARY_PATH");
    // A copy, because setenv may invalidate the string that getenv returned. The pointer itself is
    // later compared with null, which tells an unset variable from an empty one.
    const std::string kept = before ? before : "";
    setenv("LD_LIBRARY_PATH", folder.c_str(), 1);
    EXPECT_EXIT(
        {
            try {
                Delivery::digestFile(wide(notALibrary));
            } catch (const Exceptions::IMFSDKException& refusal) {
                // The child reports through stderr, which the matcher searches, and through its
                // exit code: 0 when hashing was refused, 1 when it went through.
                std::fprintf(stderr, "%ls\n", refusal.what());
                std::_Exit(0);
            }
            std::_Exit(1);
        },
        testing::ExitedWithCode(0),
        testing::ContainsRegex("The hashes of the package need " VANTREL_CRYPTO_SONAME ", which cannot be opened: " +
                               folder + "/" VANTREL_CRYPTO_SONAME ": file too short\\."));
    if (before)
        setenv("LD_LIBRARY_PATH", kept.c_str(), 1);
    else
        unsetenv("LD_LIBRARY_PATH");
}

} // namespace
} // namespace IMF::SDK
