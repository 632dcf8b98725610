/*
 * Exercises the documents that a host exchanges with the library: locator maps, which pair package
 * identifiers with media files, and edit lists. Each kind is loaded or built, written as XML and
 * read again, and is also given input that must be refused. The last test covers one rule across
 * several entry points: a length without bytes is an error that the host can read, except in the
 * AAF file factory, which answers with null.
 */
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"

#include <Vantrel/AAFCreator.h>
#include <Vantrel/AAFFile.h>
#include <Vantrel/EditListDocuments.h>
#include <Vantrel/Exceptions.h>
#include <Vantrel/JobDefinition.h>
#include <Vantrel/KivInitializer.h>
#include <Vantrel/UserProductInfo.h>

#include <gmock/gmock.h>

#include <cwctype>
#include <functional>
#include <string>

namespace {

using namespace TestSupport;
using namespace Vantrel;
using testing::HasSubstr;

class EditListDocuments : public LibraryTest {};

// Takes the length from the buffer, so no terminating zero is needed. The copy also lets callers
// pass a temporary, as the result of serializeToXML is here.
std::string textOf(const DataIO::QVBufferHolder& buffer)
{
    return {reinterpret_cast<const char*>(buffer.ptr()), buffer.size()};
}

/// A UMID whose last byte is `last`, in the text form that the map writes.
std::wstring package(int last)
{
    // Valid for 0 to 255, as the value is written as two hex digits: 18 gives 18 / 16 = 1 and 18 %
    // 16 = 2, so the text ends in "0012". A larger value would index past the sixteen digits.
    const wchar_t digits[] = L"0123456789abcdef";
    return L"060a2b340101010101010f0013-000000-0123456789abcdef-0123456789ab-00" + std::wstring{digits[last / 16]} +
           digits[last % 16];
}

TEST_F(EditListDocuments, ALocatorMapThatAHostBuildsIsWrittenAndReadBack)
{
    NetworkLocatorMapParser built;
    // Package 2 goes in before package 1, yet is expected at index 1 below: entries are ordered by
    // package, not by when they were added.
    EXPECT_TRUE(built.addEntry(package(2).c_str(), L"/media/b.mxf"));
    // Upper-case digits without separators name the same package, whose first media file stays.
    std::wstring upper;
    for (const wchar_t c : package(1))
        if (c != L'-')
            upper += static_cast<wchar_t>(std::towupper(c));
    EXPECT_TRUE(built.addEntry(upper.c_str(), L"/media/a.mxf"));
    // A duplicate is reported by the return value and not by an exception, and the path stored
    // first is kept.
    EXPECT_FALSE(built.addEntry(package(1).c_str(), L"/media/other.mxf"));
    ASSERT_EQ(built.entriesCount(), 2u);
    EXPECT_EQ(built.packageUID(0), package(1));
    EXPECT_STREQ(built.mediaFile(0), L"/media/a.mxf");
    EXPECT_STREQ(built.mediaFile(1), L"/media/b.mxf");
    // Two entries make 0 and 1 the valid indexes, so 2 is the first one out of range.
    EXPECT_THROW(built.mediaFile(2), Exceptions::IndexOutOfBounds);
    // The two refusals differ in type: "0102" is readable hex but only two bytes long, while "zz"
    // is not hex at all.
    EXPECT_THROW(built.addEntry(L"0102", L"/short.mxf"), Exceptions::InvalidCast);
    EXPECT_THROW(built.addEntry(L"zz", L"/bad.mxf"), Exceptions::InvalidFormat);

    const std::string document = textOf(serializeToXML(built));
    EXPECT_THAT(document, HasSubstr("urn:ZUVO:Vantrel:SimpleSequenceLocatorMap"));
    NetworkLocatorMapParser read;
    read.loadNetworkLocatorMapFromBuffer(document.c_str());
    ASSERT_EQ(read.entriesCount(), 2u);
    EXPECT_EQ(read.packageUID(1), package(2));
    EXPECT_STREQ(read.mediaFile(1), L"/media/b.mxf");

    // A map without entries can be constructed but not written, because the output is validated
    // and an empty map does not pass.
    EXPECT_THROW_MESSAGE(serializeToXML(NetworkLocatorMapParser()), Exceptions::ParseError,
                         L"Errors occurred while validating XML.");
}

TEST_F(EditListDocuments, ALocatorMapKeepsTheEntriesReadBeforeAFailure)
{
    const std::wstring uid = package(7);
    const std::string document =
        R"(<LocatorMap xmlns="urn:ZUVO:Vantrel:SimpleSequenceLocatorMap"><Entry><PackageUID>)" +
        std::string(uid.begin(), uid.end()) + "</PackageUID><MediaFile>/media/g.mxf</MediaFile></Entry></LocatorMap>";
    NetworkLocatorMapParser parser;
    parser.loadNetworkLocatorMapFromBuffer(document.c_str());
    ASSERT_EQ(parser.entriesCount(), 1u);

    // The same short identifier that addEntry refuses with InvalidCast surfaces here as
    // InvalidFormat, with a message about the document as a whole.
    const std::string shortPackage = R"(<LocatorMap xmlns="urn:ZUVO:Vantrel:SimpleSequenceLocatorMap"><Entry>)"
                                     "<PackageUID>0102</PackageUID><MediaFile>/x.mxf</MediaFile></Entry></LocatorMap>";
    EXPECT_THROW_MESSAGE(parser.loadNetworkLocatorMapFromBuffer(shortPackage.c_str()), Exceptions::InvalidFormat,
                         L"Unable to load the given XML instance of a SimpleSequenceLocatorMap.xsd document.");
    // Null is accepted without an exception and changes nothing. The checks after it therefore
    // cover both this call and the failed load before it: the entry for package 7 must have
    // survived the two.
    parser.loadNetworkLocatorMapFromBuffer(nullptr);
    ASSERT_EQ(parser.entriesCount(), 1u);
    EXPECT_STREQ(parser.mediaFile(0), L"/media/g.mxf");
}

TEST_F(EditListDocuments, AnEditListIsReadAndWrittenInItsDocumentForm)
{
    // The fractions are deliberately not in lowest terms: 50/2 is 25 frames a second and 4/10 is
    // 2/5 of a second. The clip names no SourceID, which makes it a filler. The start of 90000
    // frames is one hour at 25 frames a second.
    const std::string document = R"(<EditListInfo xmlns="urn:ZUVO:Vantrel:EditListInfo"
                                                  xmlns:ct="urn:ZUVO:Vantrel:CommonTypes">
      <EditTracks><EditTrack><TrackID>3</TrackID>
        <EditRate><ct:Numerator>50</ct:Numerator><ct:Denominator>2</ct:Denominator></EditRate>
        <EditClips><EditClip><SourceTrackIndex>0</SourceTrackIndex>
          <SourceStartTime><ct:Numerator>0</ct:Numerator><ct:Denominator>1</ct:Denominator></SourceStartTime>
          <Length><ct:Numerator>4</ct:Numerator><ct:Denominator>10</ct:Denominator></Length>
        </EditClip></EditClips></EditTrack></EditTracks>
      <StartTimeCode><ct:RoundedTimecodeBase>25</ct:RoundedTimecodeBase><ct:FrameCounter>90000</ct:FrameCounter>
        <ct:DropFrame>false</ct:DropFrame></StartTimeCode>
    </EditListInfo>)";
    EditListInfo editList;
    editList.load(reinterpret_cast<const unsigned char*>(document.data()), document.size());
    const std::string written = textOf(editList.editListInfoXML());
    EXPECT_THAT(written, HasSubstr(">90000<"));
    EXPECT_THAT(written, HasSubstr(">2<")) << "the clip's length of 2/5 seconds, reduced";
    EXPECT_THAT(written, testing::Not(HasSubstr("SourceID"))) << "a filler has no source";

    EditListInfo again;
    // The second writing is compared with the first and not with the input, whose unreduced
    // fractions and layout need not come back. Once written, the form has to be stable.
    again.load(reinterpret_cast<const unsigned char*>(written.data()), written.size());
    EXPECT_EQ(textOf(again.editListInfoXML()), written);

    // Missing tracks are refused in both directions but with different types: ParseError when an
    // empty list is written, IOError when such a document is loaded.
    EXPECT_THROW_MESSAGE(EditListInfo().editListInfoXML(), Exceptions::ParseError,
                         L"Errors occurred while validating XML.");
    const std::string withoutTracks = R"(<EditListInfo xmlns="urn:ZUVO:Vantrel:EditListInfo"/>)";
    EXPECT_THROW_MESSAGE(again.load(reinterpret_cast<const unsigned char*>(withoutTracks.data()), withoutTracks.size()),
                         Exceptions::IOError, L"Failed to load EditListInfo from the following xml: ");
}

TEST_F(EditListDocuments, EveryDocumentGivenAsALengthWithoutItsBytesIsRefusedAsAMistakeOfTheHost)
{
    // The edit list and the settings read 5 bytes at address 0, and the process died. The host's users read the
    // refusal, which is the sentence alone, with no condition of the code ahead of it.
    JobDefinition job;
    const std::wstring description = L"A media-asset description of 5 bytes was given without its bytes.";
    // Each call is wrapped in a function so that it runs inside the expectation in the loop, and
    // not while the table is built. The last three capture the job by reference and share it, so
    // it has to outlive the loop, and a refused set-up must not alter how the next one is refused.
    const struct {
        std::function<void()> call;
        std::wstring refusal;
    } cases[] = {
        {[] { EditListInfo().load(nullptr, 5); }, L"An edit list's document of 5 bytes was given without its bytes."},
        {[] { Utilities::KivInitializer::getInstance().initializeSettings(nullptr, 5); },
         L"A settings document of 5 bytes was given without its bytes."},
        {[] { AAF::AAFCreator(nullptr, 5, ProductInfo(testProduct())); }, description},
        {[&] { job.setupSampleBasedPushInput(nullptr, 5); }, description},
        {[&] { job.setupSampleBasedPushTarget(nullptr, 5); }, description},
        {[&] { job.setupSampleBasedPullTarget(nullptr, 5); }, description},
    };
    for (const auto& [call, refusal] : cases)
        EXPECT_THROW_WHOLE_MESSAGE(call(), Exceptions::InvalidValue, refusal);

    // The file object throws nothing, so it refuses with null, as when memory runs out; it took the length as 0.
    EXPECT_EQ(createAAFFile(nullptr, 5), nullptr);
    // Null with a length of 0 is a valid request for an empty file, unlike null with a length of
    // 5. The caller owns a reference to the result and gives it up with Release, after which the
    // pointer may not be used.
    IAAFFile* empty = createAAFFile(nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetSize(), 0u);
    empty->Release();
}

} // namespace
