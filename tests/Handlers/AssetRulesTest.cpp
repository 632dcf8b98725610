/*
 * Checks AssetInfoHandler's rules for whole assets: which tracks count, how edit rates and names
 * are derived, how values are mended, how documents are written and read back, and how cuts and
 * overrides move timecodes. Small builders put together assets with a 25 fps timecode starting at
 * 10:00:00:00, while sampleAsset() supplies a fuller one. JobInput and the format input doubles
 * take the place of a job, so a test chooses the cut, the asset kind and the answers about
 * pre-charge. Where several handler calls share one asset their order matters, since a call works
 * on what the one before it left.
 */
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/EssenceTrackInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Model/CompoundTrackInfo.h"
#include "Model/DataTrackInfo.h"
#include "Utilities/SchemaHelper.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/XmlCheckers.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/InputMediaCut.h>
#include <Vantrel/MediaParameters.h>

#include <gmock/gmock.h>

#include <functional>
#include <regex>
#include <tuple>

namespace {

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::Exceptions;
using Handler = AssetInfoHandler;
using MXF::SDK::Utils::TimeCode;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using Utilities::SchemaHelper;

// Timecode positions are counted in frames, so an hour is 90'000 and holds only for the 25 fps
// used here.
constexpr int hour = 3600 * 25;

// The duration is in seconds but the start is in frames: 10 * hour at 25 fps reads 10:00:00:00.
// m_sourceInfo is left as constructed, so a test that needs a physical source has to fill it.
AssetInfo assetOf(std::vector<EssenceTrackInfo_ptr> tracks)
{
    AssetInfo asset;
    asset.m_tracks = std::move(tracks);
    asset.m_duration = 10;
    asset.m_startTimecode = {25, 10 * hour, false};
    return asset;
}

// The track has two channels. Without a referenceRate the reference is set to empty, which differs
// from a rate of 0: the edit rate test gives both and expects different results.
SoundTrackInfo_ptr soundAt(Rational32 editRate, std::optional<Rational32> referenceRate = {})
{
    SoundTrackInfo_ptr track = sampleSoundTrack(2, 2);
    track->m_editRate = editRate;
    track->m_referenceImageEditRate = referenceRate;
    return track;
}

// Either part may be null, which is how a compound with a lone part is made. The parts are shared
// and not copied, so callers clone a picture or sound that also stands as a track by itself.
CompoundTrackInfo_ptr compoundOf(PictureTrackInfo_ptr picture, SoundTrackInfo_ptr sound)
{
    auto track = std::make_shared<CompoundTrackInfo>();
    track->m_editRate = 25;
    track->m_pictureInfo = std::move(picture);
    track->m_soundInfo = std::move(sound);
    return track;
}

// The size is passed along because the bytes need not end in a null. The string is a copy and may
// outlive the buffer.
std::string textOf(const DataIO::QVBufferHolder& buffer)
{
    return {reinterpret_cast<const char*>(buffer.ptr()), buffer.size()};
}

std::wstring physicalTimecode(const AssetInfo& asset)
{
    return asset.m_sourceInfo.m_physicalSourceTimecodeTrack->m_timecode.toString();
}

// The cut is held by value and inputCut() points into it, so the pointer lasts only as long as
// this object; a temporary JobInput lives until the end of the call it is passed to. The format
// input is borrowed and must outlive the job.
struct JobInput : IJobInput {
    explicit JobInput(std::optional<InputMediaCut> cut, std::optional<AssetKind> kind = {},
                      IFormatInput* format = nullptr)
        : cut(cut), kind(kind), format(format)
    {
    }

    std::optional<AssetKind> inputAssetKind() const override { return kind; }
    const InputMediaCut* inputCut() const override { return cut ? &*cut : nullptr; }
    IFormatInput* formatInput() const override { return format; }

    std::optional<InputMediaCut> cut;
    std::optional<AssetKind> kind;
    IFormatInput* format;
};

InputMediaCut cutOf(Rational64 start, Rational64 length)
{
    return {{start.numerator(), start.denominator()}, {length.numerator(), length.denominator()}};
}

// The first compound has both a picture and a sound, so neither is found as a track: picture 0 is
// the lone part further on, and the 8 channels are 6 + 2 without the compound's own two. The null
// entry is passed over, yet tracks[5] shows that it keeps its place in the vector.
TEST(AssetAccess, ACompoundTrackCountsAsItsPartOnlyWhenItHasNoOther)
{
    const PictureTrackInfo_ptr lonePart = samplePictureTrack(5);
    const AssetInfo asset = assetOf({compoundOf(samplePictureTrack(1), soundAt(25)), sampleSoundTrack(2, 6), nullptr,
                                     compoundOf(lonePart, nullptr), sampleDataTrack(3), sampleSoundTrack(4, 2)});

    EXPECT_EQ(Handler::pictureTrack(asset, 0), lonePart);
    EXPECT_EQ(Handler::pictureTrack(asset, 1), nullptr);
    EXPECT_EQ(Handler::soundTrack(asset, 1), asset.m_tracks[5]);
    EXPECT_EQ(Handler::compoundTracksCount(asset), 2u);
    EXPECT_EQ(Handler::dataTracksCount(asset), 1u);
    EXPECT_EQ(Handler::soundChannelsCount(asset), 8u);
}

// A picture's rate comes before a sound's. A sound's own rate is taken up to 300, while 301
// already counts as a sampling rate; then the first track's reference rate is used. If that is 0
// the result is the default of 25, although the second track offers 30.
TEST(AssetAccess, TheEditRateIsNeverASamplingRate)
{
    const std::tuple<std::vector<EssenceTrackInfo_ptr>, Rational32, bool> cases[] = {
        {{soundAt(50), samplePictureTrack(1)}, 25, false},
        {{soundAt(48'000), soundAt(300), sampleDataTrack(3)}, 300, false},
        {{soundAt(48'000), soundAt(48'000, 24), soundAt(48'000, 30)}, 24, false},
        {{soundAt(48'000, 0), soundAt(48'000, 30)}, 25, true},
        {{soundAt(301)}, 25, true},
        {{}, 25, true},
    };
    for (const auto& [tracks, expected, expectDefault] : cases) {
        // Starting from the opposite value proves that the call writes the flag in both outcomes.
        bool isDefault = !expectDefault;
        EXPECT_EQ(Handler::computeEditRate(assetOf(tracks), &isDefault), expected);
        EXPECT_EQ(isDefault, expectDefault);
    }

    const AssetInfo_ptr asset = sampleAsset();
    asset->m_tracks = {soundAt(48'000)};
    // With only a sampling rate to go by, the rate of the physical source's timecode track is used
    // before the default.
    asset->m_sourceInfo.m_physicalSourceTimecodeTrack->m_editRate = 30;
    EXPECT_EQ(Handler::computeEditRate(*asset), 30);
    asset->m_tracks[0]->m_trackType = TrackInfo::ASSETINFO_TRACKTYPE_TIMECODE;
    EXPECT_THROW_MESSAGE(Handler::computeEditRate(*asset), NotImplemented, L"TrackType: 4 is not expected.");
}

TEST(AssetAccess, ContainerAndNameFallBackOnTheTracks)
{
    AssetInfo asset = assetOf({sampleDataTrack(1), samplePictureTrack(2), soundAt(25)});
    asset.m_tracks[1]->m_mediaFile.clear();
    // Dots in the directory and inside the name must survive: only the last extension is cut off,
    // which leaves "take.2".
    asset.m_tracks[2]->m_mediaFile = L"/media/v1.0/take.2.wav";
    EXPECT_EQ(Handler::computeMaterialName(asset), L"take.2");

    asset.m_tracks[0]->m_mediaContainerGUID = asset.m_tracks[1]->m_mediaContainerGUID = numberedUUID(1);
    // The sound track does not share the container of the other two, so there is no single answer
    // and the call refuses. Once it is removed, the common GUID is returned.
    EXPECT_THROW(Handler::computeMediaContainerGUID(asset), OperationNotAllowed);
    asset.m_tracks.pop_back();
    EXPECT_EQ(Handler::computeMediaContainerGUID(asset), numberedUUID(1));
}

// With true, fix() only checks and throws at the first wrong value; with false it mends and logs.
// A second check must then pass, which shows that the mended values satisfy the same rules.
TEST(AssetFix, ReachesEveryTrackAndPartAndThenPassesItsOwnCheck)
{
    const PictureTrackInfo_ptr picture = samplePictureTrack(1);
    picture->m_storedHeight = 540;
    const SoundTrackInfo_ptr sound = soundAt(25);
    // Two channels of three bytes each make a block of 6, so 7 is wrong.
    sound->m_waveData->m_blockAlign = 7;
    // The compound gets clones, so that mending the single tracks cannot mend its parts as well.
    // The log must therefore show the same pair of lines twice.
    AssetInfo asset = assetOf({picture, sound, sampleDataTrack(3), compoundOf(picture->clone(), sound->clone())});

    const AssetInfo original = asset;
    EXPECT_THROW_MESSAGE(Handler::fix(asset, true), InvalidFormat,
                         L"Found incorrect value of '540' for Picture stored height. The value doesn't meet the "
                         L"necessary condition: Expected value '544'.");
    EXPECT_EQ(asset, original);

    // Capturing starts after the refused check, which leaves just the lines of the mending call to
    // compare.
    const LogCapture log;
    Handler::fix(asset, false);
    const std::wstring height = L"Fixing 'Picture stored height' extracted from file. Was '540'; setting to '544'.";
    const std::wstring align = L"Fixing 'WaveData::BlockAlign' extracted from file. Was '7'; setting to '6'.";
    EXPECT_THAT(log.lines(), ElementsAre(height, align, height, align));
    EXPECT_NO_THROW(Handler::fix(asset, true));
}

// Two pictures with different labels show that the color is written per track and not once per
// asset. Loading the document back must give no difference from the asset.
TEST(AssetDocuments, EveryPictureGetsItsOwnColorRec)
{
    const auto pictureIn = [](ColorRec colorRec) {
        PictureTrackInfo_ptr track = samplePictureTrack(1);
        PictureTrackInfoHandler::setColorRec(*track, colorRec);
        return track;
    };
    const AssetInfo asset =
        assetOf({compoundOf(pictureIn(ColorRec::Rec601), soundAt(25)), pictureIn(ColorRec::Rec2020)});

    const DataIO::QVBufferHolder document = Handler::assetInfoXML(asset);
    const std::string xml = textOf(document);
    EXPECT_EQ(schemaViolations(xml, SchemaHelper::assetInfoSchemaDescriptors()), "");
    EXPECT_EQ(textAt(xml, "CompoundTrack/PictureTrack/PictureExtensionBundle/ColorRec"), "Rec 601");
    EXPECT_EQ(textAt(xml, "Tracks/PictureTrack/PictureExtensionBundle/ColorRec"), "Rec 2020");
    EXPECT_EQ(Handler::load(document.ptr(), document.size())->dumpDifferences(asset), L"");

    // Five bytes are just "<?xml", and the message quotes all of them. A null buffer is an IOError
    // when its size is 0, but an InvalidValue when it claims to have bytes.
    EXPECT_THROW_MESSAGE(Handler::load(document.ptr(), 5), IOError, L"memory buffer: <?xml.");
    EXPECT_THROW(Handler::load(nullptr, 0), IOError);
    EXPECT_THROW_MESSAGE(Handler::load(nullptr, 5), InvalidValue, L"of 5 bytes was given without its bytes.");

    // The refusal repeated the whole document, which may be long, and not why it was refused.
    const std::string refused = std::regex_replace(xml, std::regex("Rec 2020"), "Rec 9999");
    // The message is matched as a whole pattern, hence the explicit catch: a quoted beginning of
    // at least 80 characters, the full size in bytes, the refused value and its position. Without
    // ADD_FAILURE a load that succeeds would pass unnoticed.
    try {
        Handler::load(reinterpret_cast<const unsigned char*>(refused.data()), refused.size());
        ADD_FAILURE() << "the document was taken";
    } catch (const IOError& refusal) {
        EXPECT_THAT(Kiv::Utilities::StringHelper::wstringToString(refusal.message()),
                    testing::MatchesRegex("Failed to load AssetInfo from the following memory buffer: <\\?xml .{80,} "
                                          "\\(" +
                                          std::to_string(refused.size()) +
                                          " bytes\\)\\. .*'Rec 9999'.* \\(line:[0-9]+, col:[0-9]+\\)\\."));
    }
}

// For a sequence the essence document must still follow the schema, but without the encoding, file
// name, raster or sampling rate. These are left out of the document only: the asset itself has to
// stay as it was.
TEST(AssetDocuments, TheEssenceOfASequenceIsAbstract)
{
    const AssetInfo_ptr asset = sampleAsset();
    EXPECT_THAT(textOf(Handler::essenceInfoXML(*asset)), HasSubstr("XDCAM"));

    asset->m_containerKind = AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET;
    const AssetInfo before = *asset;
    const std::string xml = textOf(Handler::essenceInfoXML(*asset));
    EXPECT_EQ(schemaViolations(xml, SchemaHelper::essenceInfoSchemaDescriptors()), "");
    for (const char* concrete : {"XDCAM", "clip.mxf", ">1920<", ">48000<"})
        EXPECT_THAT(xml, Not(HasSubstr(concrete)));
    EXPECT_EQ(*asset, before);
}

TEST(AssetDocuments, ADescriptionLoadsBackWithItsSourceAndLabels)
{
    const AssetInfo_ptr asset = sampleAsset();
    const DataIO::QVBufferHolder document = Handler::mediaAssetDescriptionXML(*asset);
    const AssetInfo_ptr loaded = Handler::loadMediaAssetDescription(document.ptr(), document.size());
    EXPECT_EQ(loaded->m_sourceInfo, asset->m_sourceInfo);
    EXPECT_EQ(*loaded->m_multiChannelAudioInfo, *asset->m_multiChannelAudioInfo);
    // The host's document is what it is told of, at its own lines.
    EXPECT_THROW_MESSAGE(Handler::loadMediaAssetDescription(document.ptr(), document.size() / 2), IOError,
                         L"XSLT transform failed. Check log for details. The input cannot be read: ");
}

// The steps build on each other: populating is refused first for want of frame pre-charges, then
// because the sound's essence pre-charge disagrees with them, and succeeds once both are 2/25 s.
// At 25 fps that is 2 frames, so the physical source starts at 09:59:59:23.
TEST(PhysicalSource, StartsWithThePreChargeCountedInFramesAndHasATrackAChannel)
{
    AssetInfo asset = assetOf({soundAt(48'000), samplePictureTrack(1), sampleDataTrack(3)});
    EXPECT_THROW_MESSAGE(Handler::populatePhysicalSource(asset), InvalidState,
                         L"Cannot populate Physical Source without");
    for (const EssenceTrackInfo_ptr& track : asset.m_tracks)
        track->m_framePreCharge = Rational64(2, 25);
    EXPECT_EQ(EssenceTrackInfoHandler::framePreChargeInFrames(*asset.m_tracks[1]), 2);
    EXPECT_THROW_MESSAGE(Handler::populatePhysicalSource(asset), InvalidState,
                         L"inconsistent with the essence precharge");

    asset.m_tracks[0]->m_essencePreCharge = {2, 25};
    Handler::populatePhysicalSource(asset);
    EXPECT_EQ(physicalTimecode(asset), L"09:59:59:23");
    // Each sound channel gets a physical track of its own, so the stereo track refers to 2 and 3
    // and the data track, after the picture, to 5. The track numbers start again at 1 for each
    // kind.
    EXPECT_THAT(asset.m_tracks[0]->m_physicalSourceTrackIDs, ElementsAre(2, 3));
    EXPECT_THAT(asset.m_tracks[2]->m_physicalSourceTrackIDs, ElementsAre(5));
    std::vector<std::uint32_t> numbers;
    for (const auto& track : asset.m_sourceInfo.m_physicalSourceTracks)
        numbers.push_back(track->m_physicalTrackNumber);
    EXPECT_THAT(numbers, ElementsAre(1, 2, 1, 1));
    EXPECT_NO_THROW(Handler::validatePhysicalSource(asset));
    EXPECT_EQ(schemaViolations(textOf(Handler::essenceInfoXML(asset)), SchemaHelper::essenceInfoSchemaDescriptors()),
              "");

    // Without tracks there is no pre-charge to ask for, and the physical source starts where the
    // asset does.
    AssetInfo empty = assetOf({});
    Handler::populatePhysicalSource(empty);
    EXPECT_EQ(physicalTimecode(empty), L"10:00:00:00");
}

// Each row breaks one link between the essence tracks and the physical tracks they refer to by ID.
// A fresh sample per row keeps the faults apart, and the message fragment tells which one was
// found.
TEST(PhysicalSource, ValidationFindsEachInconsistency)
{
    const std::pair<std::function<void(AssetInfo&)>, const wchar_t*> faults[] = {
        {[](AssetInfo& a) { a.m_sourceInfo.m_physicalSourceTracks[0]->m_editRate = 50; }, L"50/1 which is different"},
        {[](AssetInfo& a) { a.m_sourceInfo.m_physicalSourceTracks[0]->m_trackID = 3; }, L"multiple tracks with ID '3'"},
        {[](AssetInfo& a) { a.m_tracks[0]->m_physicalSourceTrackIDs.push_back(3); }, L"multi channel Picture Track"},
        {[](AssetInfo& a) { a.m_tracks[1]->m_physicalSourceTrackIDs.pop_back(); }, L"'2' channels but references '1'"},
        {[](AssetInfo& a) { a.m_tracks[2]->m_physicalSourceTrackIDs = {9}; }, L"non-existing Physical Source Track"},
        {[](AssetInfo& a) { a.m_tracks[2]->m_physicalSourceTrackIDs = {2}; }, L"multiple essence tracks referencing"},
    };
    for (const auto& [spoil, message] : faults) {
        const AssetInfo_ptr asset = sampleAsset();
        spoil(*asset);
        EXPECT_THROW_MESSAGE(Handler::validatePhysicalSource(*asset), BaseException, message);
    }
}

// Given values replace those of the sample, and what is not given stays, such as the name "Tape
// 1". The start position is in frames: 90'000 at 25 fps reads 01:00:00:00.
TEST(PhysicalSource, TakesWhatTheMediaParametersGive)
{
    MediaParameters parameters;
    parameters.masterMobID(L"");
    parameters.physicalSourceMobID(numberedUMID(9).toString(MXF::SDK::Types::StringRepresentation::MobID).c_str());
    parameters.physicalSourceMobDescriptorType(MediaParameters::ImportDescriptor);
    parameters.physicalSourceMobTimecodeTrackStartPosition(hour);

    const AssetInfo_ptr asset = sampleAsset();
    Handler::fillMediaParameters(*asset, parameters);
    EXPECT_FALSE(asset->m_materialID);
    EXPECT_EQ(asset->m_sourceInfo.m_physicalSourceID, numberedUMID(9));
    EXPECT_EQ(asset->m_sourceInfo.m_physicalSourceName, L"Tape 1");
    EXPECT_EQ(asset->m_sourceInfo.m_physicalSourceDescriptor, SourceInfo::ImportDescriptor);
    EXPECT_EQ(physicalTimecode(*asset), L"01:00:00:00");
}

// A filler shrinks by the essence that the cut leaves on its side: with the cut of 6 s from 3 s, 1
// s of essence remains after it, so 1 s of the later filler is still needed. A start of 41/100 s
// is 10.25 frames and becomes 10, hence an earlier filler of 1 - 10/25 = 3/5. A negative start is
// taken as 0, a length of -1 runs to the end, and a source duration of -1 is unknown.
TEST(TemporalAdjustment, ACutNarrowsTimecodeDurationAndFillers)
{
    // The source starts at 10:00:00:00, with a filler of 1 s before the essence and one of 2 s after it.
    const struct {
        Rational64 sourceDuration;
        std::optional<InputMediaCut> cut;
        const wchar_t* start;
        Rational64 duration, preFiller, postFiller;
    } cases[] = {
        {10, std::nullopt, L"10:00:00:00", 10, 1, 2},
        {10, cutOf(3, 6), L"10:00:03:00", 6, 0, 1},
        {10, cutOf({41, 100}, 4), L"10:00:00:10", 4, {3, 5}, 0},
        {10, cutOf(-5, 60), L"10:00:00:00", 10, 1, 2},
        {10, cutOf(7, -1), L"10:00:07:00", 3, 0, 2},
        {-1, cutOf(60, 5), L"10:01:00:00", 5, 0, 0},
        {-1, cutOf(60, -1), L"10:01:00:00", -1, 0, 0},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(&each - cases);
        const AssetInfo_ptr asset = sampleAsset();
        asset->m_duration = each.sourceDuration;
        EssenceTrackInfo& track = *asset->m_tracks[0];
        track.m_preFillerLength = 1;
        track.m_postFillerLength = 2;
        track.m_framePreCharge = 1;

        EXPECT_EQ(Handler::adjustTemporalProperties(*asset, JobInput(each.cut), true).length(), each.duration);
        EXPECT_EQ(asset->m_startTimecode.toString(), each.start);
        EXPECT_EQ(asset->m_duration, each.duration);
        EXPECT_EQ(track.m_preFillerLength, each.preFiller);
        EXPECT_EQ(track.m_postFillerLength, each.postFiller);
        EXPECT_FALSE(track.m_framePreCharge);
    }
    // A start equal to the duration is already outside, as no essence would be left.
    EXPECT_THROW_MESSAGE(Handler::adjustTemporalProperties(*sampleAsset(), JobInput(cutOf(10, 1)), true),
                         IndexOutOfBounds, L"The cut starts at 10/1 s, where the input, of ");
}

/// Answers with what it was asked, so that the tracks show the arguments.
struct EchoingOpAtom : IOpAtomInput {
    Seconds trackFramePreCharge(const EssenceTrackInfo_ptr&, const Seconds& timecodeStart, const Seconds& duration,
                                const Seconds& inPoint) override
    {
        // The weight of 10 keeps the duration apart from the other two arguments in the sum.
        return timecodeStart + duration * 10 + inPoint;
    }

    DataIO::QVBufferHolder trackDescriptorRegXML(const EssenceTrackInfo& track) override
    {
        // The track ID becomes the size of the buffer, so a size of 3 shows which track was asked
        // about.
        return {track.m_trackID, 0};
    }
};

struct EchoingOzm : IOzmInput {
    Seconds trackFramePreCharge(const Seconds&, const Seconds&, const EssenceTrackInfo_ptr&,
                                const MXF::SDK::Types::UUID&, std::uint32_t indexInPackage) override
    {
        return indexInPackage;
    }
};

struct UnseekableOp1a : IOp1aInput {
    bool fillFramePreCharge(const Seconds&, AssetInfo&) override { return false; }
};

// The kind of asset decides which interface the format input has to offer. A wave file needs none
// and gets 0, an input of the wrong type is an InvalidType, and a refusal by the input itself
// becomes an InvalidFormat that names the in point.
TEST(TemporalAdjustment, EachKindOfInputFindsItsOwnPreCharge)
{
    using enum AssetKind;
    const auto preCharges = [](AssetKind kind, IFormatInput* format) {
        const AssetInfo_ptr asset = sampleAsset();
        asset->m_mediaContainerGUID = numberedUUID(1);
        // Its own package for this track makes the index start again there: the first and third
        // tracks share a package and get 0 and 1, this one 0.
        asset->m_tracks[1]->m_packageUID = numberedUMID(7);
        Handler::adjustTemporalProperties(*asset, JobInput(cutOf(3, 1), kind, format), false);
        std::vector<Rational64> result;
        for (const EssenceTrackInfo_ptr& track : asset->m_tracks)
            result.push_back(track->m_framePreCharge.value());
        return result;
    };
    EchoingOpAtom opAtom;
    EchoingOzm ozm;
    UnseekableOp1a op1a;

    EXPECT_THAT(preCharges(WAVE_MEDIA_ASSET, nullptr), ElementsAre(0, 0, 0));
    // The sum is 36'000 + 10 * 10 + 3: the start and duration of the source before the cut, and
    // the in point of the cut.
    EXPECT_THAT(preCharges(ZUVO_MASTER_CLIP_MEDIA_ASSET, &opAtom), testing::Each(36'103));
    EXPECT_THAT(preCharges(OZM_LINKED_MASTER_CLIP_MEDIA_ASSET, &ozm), ElementsAre(0, 0, 1));
    EXPECT_THROW_MESSAGE(preCharges(SINGLE_ITEM_MXF_MEDIA_ASSET, &op1a), InvalidFormat, L"in point position: 3/1s.");
    EXPECT_THROW_MESSAGE(preCharges(SINGLE_ITEM_MXF_MEDIA_ASSET, &ozm), InvalidType, L"for the MXF source asset.");
    EXPECT_THROW_MESSAGE(preCharges(UNKNOWN_MEDIA_ASSET, nullptr), NotImplemented, L"for 'Unknown' source");

    const AssetInfo_ptr asset = sampleAsset();
    Handler::extractRegXMLTrackDescriptors(*asset, JobInput({}, ZUVO_MASTER_CLIP_MEDIA_ASSET, &opAtom));
    EXPECT_EQ(asset->m_tracks[2]->m_trackDescriptorRegXML.size(), 3u);
}

struct Overrides : ISourceOverrides {
    Overrides(TimeCode start, Rational64 duration) : start(start), duration(duration) {}

    void applyTo(AssetInfo& asset) const override
    {
        asset.m_startTimecode = start;
        asset.m_duration = duration;
    }

    TimeCode start;
    Rational64 duration;
};

// Overrides describe the whole source, so the cut has to be applied to them again: a start of
// 01:00:00:00 moves by 3 s, and of 5 s only 2 remain after the cut's start. The physical source
// keeps its timecode here because its tracks exist. An override at another timecode rate is
// refused.
TEST(SourceOverrides, AreCutLikeTheSourceAndMoveOnlyAPhysicalSourceYetToBeMade)
{
    const InputMediaCut cut = cutOf(3, 6);
    AssetInfo_ptr asset = sampleAsset();
    Handler::adjustTemporalProperties(*asset, JobInput(cut), true);
    Handler::applySourceOverrides(*asset, Overrides({25, hour, false}, 5), &cut);
    EXPECT_EQ(asset->m_startTimecode.toString(), L"01:00:03:00");
    EXPECT_EQ(asset->m_duration, 2);
    EXPECT_EQ(physicalTimecode(*asset), L"10:00:00:00");
    EXPECT_THROW(Handler::applySourceOverrides(*asset, Overrides({30, 0, true}, 5), nullptr), OperationNotAllowed);

    asset = sampleAsset();
    // Without its tracks the physical source counts as not yet made, so it moves with the
    // override. The asset starts 2 frames after it, and this distance is kept: 01:00:00:00 less 2
    // frames is 00:59:59:23.
    asset->m_sourceInfo.m_physicalSourceTracks.clear();
    asset->m_startTimecode += 2;
    Handler::soundTrack(*asset, 0)->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382;
    Handler::applySourceOverrides(*asset, Overrides({25, hour, false}, 10), nullptr);
    EXPECT_EQ(physicalTimecode(*asset), L"00:59:59:23");
    EXPECT_TRUE(Handler::soundTrack(*asset, 0)->m_aes3Data);
}

} // namespace
