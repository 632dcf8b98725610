/*
 * Tests the identity of sources, the XML document of an edit list, and how lists are compared,
 * cloned and asked for a common rate. sampleEditList() is written to XML, loaded by loadedFrom()
 * and compared with the original; altered texts of that document, or those of documentWithClip(),
 * drive the refusals. Two routes lead into a list: bytes, which are checked against the schema,
 * and a DOM element parsed without one by loadUnvalidated(), which reaches checks that the schema
 * would otherwise answer first. Loading appends, so a list that must equal its document has to
 * start empty.
 */
#include "EditList/EditClip.h"
#include "EditList/EditListInfo.h"
#include "EditList/EditTrack.h"
#include "EditList/XMLLoadedEditSource.h"
#include "Kiv/Utilities/StringHelperExtension.h"
#include "Kiv/XML/XMLManager.h"
#include "Kiv/XML/XMLUtils.h"
#include "Model/AssetInfo.h"
#include "Model/CompoundTrackInfo.h"
#include "Model/DataTrackInfo.h"
#include "Utilities/SchemaHelper.h"
#include "tests/EditList/EditListBuilders.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/XmlCheckers.h"

#include <Vantrel/Exceptions.h>

#include <gmock/gmock.h>

#include <cstring>
#include <regex>
#include <sstream>

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::EditList;
using namespace Vantrel::Exceptions;
using Utilities::SchemaHelper;
using Rational32 = MXF::SDK::Templates::Rational<int>;

namespace {

std::string textOf(const DataIO::QVBufferHolder& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.ptr()), buffer.size());
}

/// A picture track, a sound track that takes channels 1 and 2 of one source at track index 2, and a filler.
EditListInfo_ptr sampleEditList()
{
    // Both sources carry the ID 0a0b but are separate objects with one track each. The sound track
    // stands at index 2, so entries 0 and 1 of that source's track list are null.
    const auto picture = describedSource(L"0a0b", samplePictureTrack(1));
    const auto sound = describedSource(L"0a0b", sampleSoundTrack(2, 8), 2);
    // The tracks are equally long: 2 + 3/5 and 1 + 8/5 both give 13/5 s. The second sound clip
    // starts at 26/25, just where the first, from 1/25 for 1 s, ends.
    return editListOf({
        trackOf(11, 25, {clipOf(picture, 0, {1, 25}, 2), fillerOf({3, 5})}),
        trackOf(12, 25, {clipOf(sound, 2, {1, 25}, 1, {1, 2}), clipOf(sound, 2, {26, 25}, {8, 5}, {2})}),
    });
}

EditListInfo loadedFrom(const std::string& xml)
{
    EditListInfo loaded;
    loaded.load(reinterpret_cast<const unsigned char*>(xml.data()), xml.size());
    return loaded;
}

/// A document of one clip, with `clipChildren` as the children of "EditClip".
std::string documentWithClip(const std::string& clipChildren)
{
    // The line breaks count, since a test matches the places that schema errors report. Length has
    // to stay on the seventh line of the text, so `clipChildren` must not hold a line break.
    return R"(<EditListInfo xmlns="urn:ZUVO:Vantrel:EditListInfo" xmlns:ai="urn:ZUVO:Vantrel:AssetInfo"
                            xmlns:ct="urn:ZUVO:Vantrel:CommonTypes">
      <EditTracks><EditTrack><TrackID>1</TrackID>
        <EditRate><ct:Numerator>25</ct:Numerator><ct:Denominator>1</ct:Denominator></EditRate>
        <EditClips><EditClip>)" +
           clipChildren + R"(
          <SourceStartTime><ct:Numerator>0</ct:Numerator><ct:Denominator>1</ct:Denominator></SourceStartTime>
          <Length><ct:Numerator>1</ct:Numerator><ct:Denominator>1</ct:Denominator></Length>
        </EditClip></EditClips></EditTrack></EditTracks>
      <StartTimeCode><ct:RoundedTimecodeBase>25</ct:RoundedTimecodeBase><ct:FrameCounter>0</ct:FrameCounter>
        <ct:DropFrame>false</ct:DropFrame></StartTimeCode>
    </EditListInfo>)";
}

/// Loads the root element of a document that is parsed without its schema, as a host's DOM would be.
void loadUnvalidated(EditListInfo& editList, const std::string& xml)
{
    const Kiv::XML::DOMDocument_ptr document =
        Kiv::XML::XMLManager::loadFromMemory(reinterpret_cast<const unsigned char*>(xml.data()), xml.size(), {});
    // ASSERT_TRUE ends only this helper, not the calling test, and needs the helper to return
    // void.
    ASSERT_TRUE(document);
    editList.load(*Kiv::XML::XMLUtils::documentElement(*document));
}

} // namespace

TEST(EditSourceIdentity, HexadecimalTextGivesItsBytes)
{
    // Two digits make one byte and a digit left over is dropped: abc gives the byte ab and is
    // written back as ab, while a lone a gives no bytes and so equals the null ID.
    const struct {
        std::wstring text;
        std::vector<unsigned char> bytes;
        std::wstring written;
    } cases[] = {
        {L"0A0b", {0x0a, 0x0b}, L"0a0b"},
        {L"abc", {0xab}, L"ab"},
        {L"a", {}, L""},
        {L"", {}, L""},
    };
    for (const auto& [text, bytes, written] : cases) {
        const EditSourceID id(text);
        EXPECT_EQ(std::vector<unsigned char>(id.data(), id.data() + id.size()), bytes) << text;
        EXPECT_EQ(id.to_string(), written);
        EXPECT_EQ(id == EditSourceID::nullID(), bytes.empty());
    }
    EXPECT_THROW_MESSAGE(EditSourceID(L"0g"), InvalidFormat, L"Invalid hex character received: 'g'.");
}

TEST(EditSourceIdentity, OrdersByLengthThenBytesAndHashesAsZlib)
{
    // The array also holds the closing zero, so the length 9 is given to hash the digits alone.
    // 0xCBF43926 is the well-known check value of CRC-32 for them.
    const unsigned char digits[] = "123456789";
    EXPECT_EQ(EditSourceID(digits, 9).crc(), 0xCBF43926u);
    EXPECT_EQ(EditSourceID::nullID().crc(), 0u);

    // Length decides first: ffff is 2 bytes and 64 zeros are 32 bytes, so the short ID comes first
    // even though its bytes are higher.
    const EditSourceID shortHigh(L"ffff");
    const EditSourceID longLow(std::wstring(64, L'0'));
    EXPECT_TRUE(shortHigh < longLow);
    EXPECT_FALSE(longLow < shortHigh);
    EXPECT_TRUE(EditSourceID(L"0a01") < EditSourceID(L"0a02"));
    EXPECT_FALSE(EditSourceID::nullID() < EditSourceID());
    EXPECT_EQ(EditSourceID(), EditSourceID::nullID());
    // A zero byte at the end still counts, so an ID of 2 bytes differs from one of 3.
    EXPECT_NE(EditSourceID(L"0a01"), EditSourceID(L"0a0100"));
}

TEST(EditSourceIdentity, ALoadedSourcePutsItsTrackAtTheIndexAndShowsLaterChanges)
{
    XMLLoadedEditSource source(EditSourceID(L"01"));
    // The asset is taken before there is a track and looked at afterwards: extract() hands out the
    // object that later calls change, not a snapshot.
    const AssetInfo_const_ptr seenEarly = source.extract();
    const auto picture = samplePictureTrack(1);
    // Index 3 needs four entries, and those in front of it are null.
    source.setSourceTrack(picture, 3);
    ASSERT_EQ(seenEarly->m_tracks.size(), 4u);
    EXPECT_EQ(seenEarly->m_tracks[0], nullptr);
    EXPECT_EQ(seenEarly->m_tracks[3], picture);

    const auto sound = sampleSoundTrack(2, 2);
    // A second call replaces the whole list. Index 1 leaves two entries, and the picture at index
    // 3 is gone.
    source.setSourceTrack(sound, 1);
    EXPECT_THAT(seenEarly->m_tracks, testing::ElementsAre(nullptr, sound));
}

TEST(EditListDocument, RoundTripsEveryFieldAndValidatesWithXmllint)
{
    const EditListInfo_ptr original = sampleEditList();
    const std::string xml = textOf(original->editListInfoXML());
    EXPECT_EQ(schemaViolations(xml, SchemaHelper::editListInfoSchemaDescriptors()), "");
    EXPECT_THAT(xml, testing::HasSubstr("urn:ZUVO:Vantrel:EditListInfo"));
    EXPECT_EQ(textAt(xml, "EditClip/SourceID"), "0a0b");
    // The filler is written without a source.
    EXPECT_EQ(xpathValue(xml, "count(//*[local-name()='EditClip'][not(*[local-name()='SourceID'])])"), "1");
    // The filler's unset index is written as 2^64 - 1, which loading has to accept in a clip
    // without a source.
    EXPECT_EQ(xpathValue(xml, "string(//*[local-name()='EditClip'][not(*[local-name()='SourceID'])]"
                              "/*[local-name()='SourceTrackIndex'])"),
              "18446744073709551615");

    const EditListInfo loaded = loadedFrom(xml);
    EXPECT_EQ(loaded.dumpDifferences(*original), L"");
    EXPECT_TRUE(loaded == *original);
    // The start time code, track IDs and channels are checked one by one, because equality and
    // dumpDifferences() take no account of them.
    EXPECT_EQ(loaded.startTimeCode().toFrameCounter(), 90'000);
    EXPECT_EQ(loaded.startTimeCode().frameRate(), 25);
    ASSERT_EQ(loaded.tracksCount(), 2u);
    EXPECT_EQ(loaded.track(0)->trackID(), 11u);
    EXPECT_EQ(loaded.track(1)->trackID(), 12u);
    EXPECT_EQ(loaded.track(1)->clip(0)->monoChannelIDs(), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(loaded.track(1)->clip(1)->monoChannelIDs(), (std::vector<std::uint32_t>{2}));
    EXPECT_TRUE(loaded.track(0)->clip(1)->isFiller());

    // Each clip gets a source of its own, related to the others by identity alone.
    const auto& first = loaded.track(1)->clip(0)->source();
    const auto& second = loaded.track(1)->clip(1)->source();
    ASSERT_TRUE(std::dynamic_pointer_cast<XMLLoadedEditSource>(first));
    EXPECT_NE(first, second);
    EXPECT_EQ(first->id(), second->id());
    const AssetInfo_const_ptr described = first->extract();
    ASSERT_EQ(described->m_tracks.size(), 3u);
    EXPECT_EQ(described->m_tracks[0], nullptr);
    EXPECT_EQ(described->m_tracks[2]->m_trackType, TrackInfo::ASSETINFO_TRACKTYPE_SOUND);

    // What was loaded writes the same document again.
    EXPECT_EQ(textOf(loaded.editListInfoXML()), xml);
}

TEST(EditListDocument, AppendsToWhatTheListHolds)
{
    EditListInfo_ptr editList = sampleEditList();
    loadUnvalidated(*editList, textOf(sampleEditList()->editListInfoXML()));
    EXPECT_EQ(editList->tracksCount(), 4u);
}

TEST(EditListDocument, ADocumentThatFailsItsSchemaIsRefusedWithTheReasonAndItsPlace)
{
    // The refusal repeated the whole document, which may be long, and not why it was refused.
    const std::string valid = documentWithClip("<SourceTrackIndex>0</SourceTrackIndex>");
    // Each pair is a broken form of the valid document and the end that its message must have.
    // Removing the time code also takes out one line break, which moves the closing root tag from
    // the eleventh line to the tenth. The length 19 given with the last replacement keeps its zero
    // byte, at which a plain literal would end.
    const struct {
        std::string document;
        std::string reason;
    } cases[] = {
        {std::regex_replace(valid, std::regex("<TrackID>1<"), "<TrackID>one<"), ".*'one'.* \\(line:3, col:[0-9]+\\)"},
        {std::regex_replace(valid, std::regex(R"(<StartTimeCode>[\s\S]*</StartTimeCode>)"), ""),
         ".*StartTimeCode.* \\(line:10, col:[0-9]+\\)"},
        {valid.substr(0, valid.find("<Length>")), ".*'EditClip'.* \\(line:7, col:[0-9]+\\)"},
        // A zero byte ended the message before the reason, and a terminal took the escape for its own.
        {std::regex_replace(valid, std::regex("EditListInfo\" "), std::string("EditListInfo\"\x1b[2J\0 ", 19)),
         ".* \\(line:1, col:[0-9]+\\)"},
    };
    for (const auto& [document, reason] : cases) {
        SCOPED_TRACE(document);
        try {
            loadedFrom(document);
            ADD_FAILURE() << "The document was taken.";
        } catch (const IOError& refusal) {
            const std::string message = Kiv::Utilities::StringHelper::wstringToString(refusal.message());
            // The pattern has to fit the whole message: an excerpt that stops ahead of the second
            // element, the document's size in bytes, then the reason.
            EXPECT_THAT(message, testing::MatchesRegex("Failed to load EditListInfo from the following xml: "
                                                       "<EditListInfo xmlns=\"urn:ZUVO:Vantrel:EditListInfo\" [^<]* "
                                                       "\\([0-9,]+ bytes\\)\\. " +
                                                       reason + "\\."));
            EXPECT_THAT(message, testing::Not(testing::ContainsRegex("[[:cntrl:]]")));
        }
    }
}

TEST(EditListDocument, RefusesWhatItCannotRead)
{
    // The index alone, without a SourceID, makes the clip a filler, and the schema accepts index 0
    // there as well.
    const std::string filler = "<SourceTrackIndex>0</SourceTrackIndex>";
    const std::string valid = documentWithClip(filler);
    EXPECT_EQ(loadedFrom(valid).tracksCount(), 1u);

    // A schema violation: the parser gives no document.
    std::string withoutTimecode =
        std::regex_replace(valid, std::regex(R"(<StartTimeCode>[\s\S]*</StartTimeCode>)"), "");
    EXPECT_THROW_MESSAGE(loadedFrom(withoutTimecode), IOError,
                         L"Failed to load EditListInfo from the following xml: <EditListInfo");
    // Without the schema, the track is read and appended before the missing time code is met, and
    // the exception does not take it back: the list is left with one track.
    EditListInfo partial;
    EXPECT_THROW_MESSAGE(loadUnvalidated(partial, withoutTimecode), ParseError, L"Null node is not expected.");
    EXPECT_EQ(partial.tracksCount(), 1u);

    // The unset index of a clip with a source would pad its source's track list to 2^64 entries.
    const std::string written = textOf(sampleEditList()->editListInfoXML());
    // The expression fits the two sound clips alone. The result still meets the schema, so the
    // loader itself has to refuse the index.
    const std::string hugeIndex =
        std::regex_replace(written, std::regex("SourceTrackIndex>2<"), "SourceTrackIndex>18446744073709551615<");
    ASSERT_EQ(schemaViolations(hugeIndex, SchemaHelper::editListInfoSchemaDescriptors()), "");
    EXPECT_THROW_MESSAGE(loadedFrom(hugeIndex), ParseError, L"SourceTrackIndex 18446744073709551615 is above");
    // Only the first match is changed, so the track lists come to 1 + 65,536 + 3 = 65,540 entries,
    // which the allowance of 256 a clip covers.
    const std::string largestIndex = std::regex_replace(
        written, std::regex("SourceTrackIndex>2<"), "SourceTrackIndex>65535<", std::regex_constants::format_first_only);
    EXPECT_EQ(loadedFrom(largestIndex).track(1)->clip(0)->sourceAsset()->m_tracks.size(), 65536u);
    // The padding of one clip at that index costs a megabyte; a document of 2 MB held 1,000 such clips. All the clips
    // of a document pad by 65,536 entries and 256 a clip at the most.
    const std::string twoLargest =
        std::regex_replace(written, std::regex("SourceTrackIndex>2<"), "SourceTrackIndex>65535<");
    // Two lists of 65,536 entries make 131,072, far above the 65,536 + 4 * 256 = 66,560 that four
    // clips allow.
    EXPECT_THROW_MESSAGE(loadedFrom(twoLargest), ParseError,
                         L"EditClip SourceTrackIndex 65535 would make the sources of the document's clips hold more "
                         L"tracks than the 65536, and 256 a clip, that they may hold in all.");
    const std::string highest =
        std::regex_replace(written, std::regex("SourceTrackIndex>2<"), "SourceTrackIndex>32767<");
    // Two lists of 32,768 entries and the picture's single one make 65,537, which fits only thanks
    // to the 256 a clip.
    EXPECT_EQ(loadedFrom(highest).track(1)->clip(1)->sourceAsset()->m_tracks.size(), 32768u);

    const std::string undescribed = documentWithClip("<SourceID>01</SourceID>" + filler);
    EXPECT_THROW_MESSAGE(loadedFrom(undescribed), ParseError, L"has no SourceEssenceTrack");

    EditListInfo editList;
    const std::string strange = documentWithClip("<SourceID>01</SourceID><SourceEssenceTrack><TimecodeTrack/>"
                                                 "</SourceEssenceTrack>" +
                                                 filler);
    EXPECT_THROW_MESSAGE(loadUnvalidated(editList, strange), ParseError, L"Unsupported track node type: TimecodeTrack");
    // The unsupported element is met while the track is still being read, so here no track has
    // been appended.
    EXPECT_EQ(editList.tracksCount(), 0u);
}

TEST(EditListDocument, TheSchemaRefusesAnEmptyListAndCompoundSourceTracks)
{
    EditListInfo empty;
    // With the time code set, the lack of tracks is what the schema finds. The writer checks its
    // own output and throws instead of returning an invalid document.
    empty.setStartTimeCode({25, 0, false});
    EXPECT_THROW_MESSAGE(empty.editListInfoXML(), ParseError, L"Errors occurred while validating XML.");

    auto compound = std::make_shared<CompoundTrackInfo>();
    compound->m_pictureInfo = samplePictureTrack(1);
    compound->m_editRate = 25;
    const auto source = describedSource(L"01", compound);
    const EditListInfo_ptr withCompound = editListOf({trackOf(1, 25, {clipOf(source, 0, 0, 1)})});
    EXPECT_THROW(withCompound->editListInfoXML(), ParseError);

    // A host's own element may still carry one.
    std::ostringstream unchecked;
    // serialize() writes the list without the schema check of editListInfoXML(), and loading skips
    // it too, so the compound track makes the round trip.
    ASSERT_TRUE(Kiv::XML::XMLManager::serialize(*withCompound, L"EditListInfo", unchecked));
    EditListInfo loaded;
    loadUnvalidated(loaded, unchecked.str());
    EXPECT_EQ(loaded.track(0)->clip(0)->sourceEssenceTrack()->m_trackType, TrackInfo::ASSETINFO_TRACKTYPE_COMPOUND);
    EXPECT_EQ(loaded.dumpDifferences(*withCompound), L"");
}

TEST(EditListModel, CommonEditRateAcceptsUnsetRatesOnlyBeforeTheFirstSetOne)
{
    EXPECT_EQ(EditListInfo().editRate(), Rational32(0, 1));
    // A rate of 0 means unset. It is passed over until a set rate is found, so 0, 25, 25 gives 25;
    // after that it counts as a different rate, so 25, 0 throws.
    EXPECT_EQ(editListOf({trackOf(1, 0, {}), trackOf(2, 25, {}), trackOf(3, 25, {})})->editRate(), Rational32(25));
    EXPECT_THROW_MESSAGE(editListOf({trackOf(1, 25, {}), trackOf(2, 0, {})})->editRate(), InvalidStructure,
                         L"EditListInfo has tracks that run at different edit rates.");
    EXPECT_THROW(editListOf({trackOf(1, 25, {}), trackOf(2, 50, {})})->editRate(), InvalidStructure);
}

TEST(EditListModel, ComparesWhatPlaysAndReportsEachDifference)
{
    const EditListInfo_ptr original = sampleEditList();
    const EditListInfo_ptr other = original->clone();
    // Track IDs, channels and the start time code do not take part in the comparison, so these
    // three changes leave the lists equal.
    other->track(0)->setTrackID(99);
    other->track(1)->clip(0)->eraseMonoChannelID(0);
    other->setStartTimeCode({30, 0, true});
    EXPECT_TRUE(*other == *original);

    other->track(1)->clip(1)->setLength(2);
    EXPECT_FALSE(*other == *original);
    EXPECT_EQ(other->dumpDifferences(*original), L"EditClip::length () differs: 2/1 vs. 8/5\n");

    // The changes to `other` add up from here on, so the report is searched for its new line
    // instead of being compared whole.
    other->track(0)->clip(0)->setSource(describedSource(L"0c", samplePictureTrack(1)));
    EXPECT_THAT(other->dumpDifferences(*original), testing::HasSubstr(L"IEditSource::id () differs: 0c vs. 0a0b\n"));

    other->track(0)->appendClip(fillerOf(1));
    EXPECT_THAT(other->dumpDifferences(*original),
                testing::HasSubstr(L"EditTrack::clipsCount () differs: 3 vs. 2\nEditTrack instances have a different "
                                   L"count of clips, bypassing clip comparison.\n"));

    // A source track that one side cannot describe is named by the clip's place.
    const EditListInfo_ptr undescribed = original->clone();
    // The source's list has three entries, so index 7 finds no track to describe the clip.
    undescribed->track(1)->clip(1)->setSourceTrackIndex(7);
    EXPECT_THAT(original->dumpDifferences(*undescribed),
                testing::HasSubstr(L"Track at index 1 is nullptr on rhs side, but not on lhs side.\n"));

    // The new list shares its track object with the original, so only the track counts can differ.
    const EditListInfo_ptr shorter = editListOf({original->track(0)});
    EXPECT_EQ(shorter->dumpDifferences(*original), L"EditListInfo::tracksCount () differs: 1 vs. 2\nEditListInfo "
                                                   L"instances have a different count of tracks, bypassing track "
                                                   L"comparison.\n");
}

TEST(EditListModel, ACloneDescribesTheSourcesButCannotReachThem)
{
    const EditListInfo_ptr original = sampleEditList();
    const EditListInfo_ptr copy = original->clone();
    EXPECT_EQ(copy->dumpDifferences(*original), L"");

    const EditClip& originalClip = *original->track(1)->clip(0);
    const EditClip& copiedClip = *copy->track(1)->clip(0);
    // A clone has source objects and track descriptions of its own. The ID still ties them to the
    // originals, and the null entries in front of the sound track are kept, which gives 3.
    EXPECT_NE(copiedClip.source(), originalClip.source());
    EXPECT_EQ(copiedClip.source()->id(), originalClip.source()->id());
    EXPECT_NE(copiedClip.sourceEssenceTrack(), originalClip.sourceEssenceTrack());
    EXPECT_EQ(copiedClip.sourceAsset()->m_tracks.size(), 3u);

    // The copy is independent: changing it leaves the original as it was.
    copy->track(0)->clip(0)->setLength(7);
    EXPECT_EQ(original->track(0)->clip(0)->length(), Rational64(2));
}
