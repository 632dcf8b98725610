/*
 * Checks how an OP1a file is turned into an AssetInfo. Most tests make a clip with ffmpeg, open it
 * as an Op1aInput, alter its metadata sets in memory and compare the description, or the error,
 * with what the file really holds. Where the parser itself or a whole job is under test, the bytes
 * of the file are patched on disk instead. Changes to the sets have to precede the first look at
 * the description; tests that change more afterwards run an MXFAssetInfoExtractor on the session
 * again.
 */
#include "ChainProcessing/Strategies/PictureProcessingStrategy.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Model/MultiChannelAudioInfo.h"
#include "Model/TrackCast.h"
#include "Op1a/MXFAssetInfoExtractor.h"
#include "Op1a/MXFUtilities/RGBADescriptor.h"
#include "Utilities/Media/Labels.h"
#include "platform/MXF/Metadata/EssenceContainerLabels.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Metadata/Structural/Visitors.h"
#include "platform/MXF/Types/Factories.h"
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfLayout.h"
#include "tests/Support/Op1aInput.h"
#include "tests/Support/SoundChecks.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/EncodingFormatInterpreter.h>
#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>

#include <gmock/gmock.h>

#include <array>
#include <filesystem>
#include <functional>
#include <tuple>

namespace {

using namespace MXF::SDK::Metadata::Structural;
using namespace MXF::SDK::Types::Literals;
using namespace std::string_literals;
using namespace TestSupport;
using namespace Vantrel;
using Kiv::Basic::enumToWString;
using MXF::SDK::Utils::TimeCode;
using testing::ElementsAre;
using enum ClipCoding;
namespace Labels = Utilities::EssenceUtilities::Labels;

using Interpreter = ChainProcessing::EncodingFormatInterpreter;
using Op1aDescription = LibraryTest;
using Change = std::function<void(Op1aInput&)>;

// The reference points into the description that the input holds, so the input has to outlive it.
const PictureTrackInfo& pictureOf(Op1aInput& input)
{
    return *AssetInfoHandler::pictureTrack(input.description(), 0);
}

const SoundTrackInfo& soundOf(Op1aInput& input)
{
    return *AssetInfoHandler::soundTrack(input.description(), 0);
}

/// ffprobe writes them as "0x" and upper-case digits.
MXF::SDK::Types::UMID32 probedUMID(const std::string& path, const std::string& tag)
{
    // Asks for the tag on the file and on its streams, with section wrappers and keys switched
    // off. The same value may be printed several times, so the first line alone is taken.
    const std::string text = outputOf("ffprobe -v fatal -show_entries format_tags=" + tag + ":stream_tags=" + tag +
                                      " -of default=nw=1:nk=1 " + shellQuoted(path));
    return MXF::SDK::Types::UMID32(std::wstring(text.begin(), text.begin() + text.find('\n')));
}

// Here the index selects an essence track of the first package of this type; timecode tracks are
// not counted. An index past the last track throws.
template <class Package>
TimelineTrack& trackOf(Op1aInput& input, std::size_t index = 0)
{
    return *getAllEssenceTracks(input.set<Package>()).at(index);
}

// Unlike in trackOf, the index selects the package, so for SourcePackage 0 is the file package and
// 1 the tape behind it, if the clip has one.
template <class Package>
TimecodeComponent& timecodeOf(Op1aInput& input, std::size_t index = 0)
{
    return dynamic_cast<TimecodeComponent&>(*componentsOf(*getTimecodeTrack(input.set<Package>(index))).front());
}

/// ffmpeg writes the timecode track first.
template <class Package>
void removeTimecode(Op1aInput& input)
{
    input.set<Package>().tracks.remove(0);
}

TEST_F(Op1aDescription, TellsTimesIdentityAndTracks)
{
    const std::string path = op1aClip({.coding = MPEG2HD422,
                                       .frames = 5,
                                       .channels = 2,
                                       .bits = 24,
                                       .options = "-metadata material_package_name=News"});
    // The file is opened by a URL, yet the description is expected to give the plain path.
    Op1aInput input("file://" + path);
    const AssetInfo& asset = input.description();

    EXPECT_EQ(asset.m_containerKind, AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    // Five frames at 25 a second last 1/5 of a second.
    EXPECT_EQ(asset.m_duration, Rational64(1, 5));
    // 900,000 frames at 25 a second are 10:00:00:00.
    EXPECT_EQ(asset.m_startTimecode, TimeCode(25, 900'000, false));
    EXPECT_EQ(asset.m_materialID, probedUMID(path, "material_package_umid"));
    EXPECT_EQ(asset.m_materialName, L"News");
    ASSERT_EQ(asset.m_tracks.size(), 2u);
    EXPECT_EQ(asset.m_tracks[1]->m_mediaFile, std::wstring(path.begin(), path.end()));
    EXPECT_EQ(asset.m_tracks[1]->m_packageUID, probedUMID(path, "file_package_umid"));

    EXPECT_STREQ(enumToWString(pictureOf(input).m_pictureEssenceEncoding), L"XDCAM-HD 50");
    // Heights are those of a field: 1080 interlaced lines give 540.
    EXPECT_EQ(pictureOf(input).m_displayHeight, 540u);
    EXPECT_EQ(pictureOf(input).m_videoBitRate, 50'000'000u);
    EXPECT_EQ(pictureOf(input).m_compressedData, CompressedData(COLORMODEL_YUV, 8, 2, 1));
    EXPECT_STREQ(enumToWString(soundOf(input).m_soundEssenceWrapping), L"AES-3 ST 382");
    // Two channels of 24 bits make samples of 6 bytes, and 48,000 of them a second make 288,000
    // bytes.
    EXPECT_EQ(soundOf(input).m_waveData, (WaveData{6, 288'000}));

    // The instance byte becomes A1, or A2 where ffmpeg's random package ID has A1 there already.
    MXF::SDK::Types::UMID32 derivedID = probedUMID(path, "file_package_umid");
    derivedID[13] = derivedID[13] == 0xa1 ? 0xa2 : 0xa1;
    EXPECT_EQ(asset.m_sourceInfo.m_physicalSourceID, derivedID);
    EXPECT_EQ(asset.m_sourceInfo.m_physicalSourceDescriptor, SourceInfo::ImportDescriptor);
    EXPECT_NO_THROW(AssetInfoHandler::essenceInfoXML(asset));

    const ScopedFeature ignoreName(Utilities::Features::IGNORE_MXF_OP1A_MATERIAL_PACKAGE_NAME);
    // The feature is read while a file is described, so a new input is needed: the first one has
    // its description already.
    EXPECT_FALSE(Op1aInput(path).description().m_materialName);
}

TEST_F(Op1aDescription, NamesTheEncodingsOfOtherWriters)
{
    // The defaults hold for the most common case, AES-3 wrapping in tracks of their own, so a row
    // names just what differs from it.
    const struct {
        std::string path;
        const wchar_t* picture;
        const wchar_t* soundWrapping = L"AES-3 ST 382";
        bool isCompound = false;
    } cases[] = {
        {op1aClip({.coding = D10}), L"D10-type Stream 30", L"AES-3 ST 331"},
        {op1aClip({.coding = DV25}), L"IEC-DV", L"AES-3 ST 382", true},
        {op1aClip({.coding = DV50, .frames = 2}), L"DV-based 50", L"AES-3 ST 382", true},
        {op1aClip({.coding = AVCLongGOP}), L"AVC-LongG High"},
        {op1aClip({.coding = AVCIntra100, .frames = 2}), L"AVC-Intra 100"},
        {op1aClip({.coding = AVCIntra100, .frames = 2, .options = "-x264-params avcintra-flavor=sony"}),
         L"XAVC-Intra 100"},
        {op1aClip({.coding = VC3, .frames = 2}), L"VC-3 1253"},
        {op1aClip({.coding = ProRes, .frames = 2}), L"ProRes 422"},
        {op1aClip({.coding = JPEG2000, .frames = 2, .options = "-pix_fmt yuv444p"}), L"J2K Undefined Profile"},
    };
    for (const auto& [path, picture, soundWrapping, isCompound] : cases) {
        SCOPED_TRACE(picture);
        Op1aInput input(path);
        EXPECT_STREQ(enumToWString(pictureOf(input).m_pictureEssenceEncoding), picture);
        EXPECT_STREQ(enumToWString(soundOf(input).m_soundEssenceWrapping), soundWrapping);
        // DV is expected to bring one compound track with it; the other codings bring none.
        EXPECT_EQ(AssetInfoHandler::compoundTracksCount(input.description()), isCompound ? 1u : 0u);
        EXPECT_EQ(pictureOf(input).m_editRate, 25);
    }
}

// SD DV stores its first field second, which no writer's field 2 offsets say: the pictures are described as the label
// of their coding describes them, so that a composition under that label passes them through.
TEST_F(Op1aDescription, DescribesSDDVOfOtherWritersAsTheLabelOfItsCoding)
{
    const Clip cases[] = {
        {.coding = DV25, .frames = 2},
        {.coding = DV25, .frames = 2, .options = "-pix_fmt yuv411p"},
        {.coding = DV50, .frames = 2},
        {.coding = DV50, .frames = 2, .rate = "30000/1001", .size = "720x480"},
    };
    for (const Clip& clip : cases) {
        Op1aInput input(op1aClip(clip));
        const PictureTrackInfo& picture = pictureOf(input);
        // The label comes from the picture, and the target is then computed from that label. A
        // distance of 0 between the two means that nothing about the described format differs from
        // what the label asks for.
        const std::wstring label = Interpreter::computeEncodingLabel(picture);
        SCOPED_TRACE(label);
        const PictureTrackInfo_ptr target = Interpreter::computeTargetPictureTrackInfo(picture, label.c_str());
        EXPECT_EQ(picture.m_sampledTopness, 2);
        EXPECT_EQ(ChainProcessing::PictureProcessingStrategy::formatsDistance(picture, *target), 0u);
    }
}

/// Stored, sampled and display height and the display offset of a field.
std::array<std::int64_t, 4> heightsOf(const PictureTrackInfo& picture)
{
    return {picture.m_storedHeight, picture.m_sampledHeight, picture.m_displayHeight, picture.m_displayYOffset};
}

/// ST 356 codes the lines of the vertical interval above a D-10 picture, and ffmpeg codes a picture of 576, 486 or
/// 480 lines as D-10 without them, describing it so. Each picture lies where its file says, and so it does in a
/// rewrap and in the rewrap of that rewrap, although the 486 lines stored there fill 512 in whole macroblocks, as many
/// as a picture with the interval.
TEST_F(Op1aDescription, PlacesD10PicturesWithOrWithoutTheVerticalIntervalWhereTheyLieThroughRewraps)
{
    // At 30 Mb/s and 30000/1001 frames a second a frame takes 30,000,000 * 1001 / 30000 =
    // 1,001,000 bits. The buffer holds exactly one such frame and starts full.
    const std::string ntsc = "-bufsize 1001000 -rc_init_occupancy 1001000";
    const struct {
        Clip clip;
        // Per field, in the order of heightsOf. With the interval, offset and display add up to
        // the stored lines: 16 + 288 = 304 and 13 + 243 = 256. For 486 lines the file's 248 is
        // half of 496, and the rewrap's 256 is half of 512.
        std::array<std::int64_t, 4> heights, rewrapped;
    } cases[] = {
        {{.coding = D10, .frames = 3}, {304, 304, 288, 16}, {304, 304, 288, 16}},
        {{.coding = D10, .frames = 3, .size = "720x576"}, {288, 288, 288, 0}, {288, 288, 288, 0}},
        {{.coding = D10, .frames = 3, .rate = "30000/1001", .options = ntsc, .size = "720x512"},
         {256, 256, 243, 13},
         {256, 256, 243, 13}},
        {{.coding = D10, .frames = 3, .rate = "30000/1001", .options = ntsc, .size = "720x486"},
         {248, 243, 243, 0},
         {256, 243, 243, 0}},
        {{.coding = D10, .frames = 3, .rate = "30000/1001", .options = ntsc, .size = "720x480"},
         {240, 240, 240, 0},
         {240, 240, 240, 0}},
    };
    const TempDirectory folder;
    for (const auto& [clip, heights, rewrapped] : cases) {
        const std::string source = op1aClip(clip);
        const std::string name = (clip.size.empty() ? "D-10" : clip.size) + " at " + clip.rate;
        SCOPED_TRACE(name);
        Op1aInput input(source);
        EXPECT_STREQ(enumToWString(pictureOf(input).m_pictureEssenceEncoding), L"D10-type Stream 30");
        EXPECT_EQ(heightsOf(pictureOf(input)), heights);

        // Each rewrap reads the result of the one before, so an offset that shifts a little every
        // time would show in the second.
        std::string generation = source;
        for (const char* rewrap : {" rewrapped.mxf", " rewrapped again.mxf"}) {
            // The rate "30000/1001" has a slash, which a file name cannot contain, so the name is
            // cut there. Where there is none, find() gives npos and the whole name is kept.
            const std::string target = folder.file(name.substr(0, name.find('/')) + rewrap);
            HostJob(generation, target).complete();
            generation = target;
            Op1aInput written(target);
            EXPECT_EQ(heightsOf(pictureOf(written)), rewrapped) << rewrap;
            // The checksums are compared with those of the source and not of the previous
            // generation: the coded pictures must pass through both rewraps untouched.
            EXPECT_EQ(pictureChecksums(target), pictureChecksums(source)) << rewrap;
        }
    }
}

/// A D-10 stream codes every line of its fields, with or without the vertical interval, so a descriptor that gives it
/// other lines says nothing of where the picture lies in them: rewrapped as described, the interval would be shown as
/// picture, or the picture moved down by it.
TEST_F(Op1aDescription, RefusesToRewrapD10PicturesWhoseDescribedLinesTheStreamContradicts)
{
    // Every copy of the four heights, in whichever partitions hold the descriptor.
    const auto described = [](std::string bytes, const std::array<std::int32_t, 4>& heights) {
        const char tags[] = {'\x02', '\x04', '\x08', '\x0b'}; // stored, sampled, display height, display Y offset
        for (std::size_t i = 0; i < heights.size(); ++i) {
            // A local item is a tag of two bytes, a length of two bytes and the value. Searching
            // for the tag with the length 4 finds the item; the string literal suffix keeps the
            // zero byte of the length.
            const std::string item = "\x32"s + tags[i] + "\x00\x04"s;
            std::size_t count = 0;
            for (std::size_t at = bytes.find(item); at != std::string::npos; at = bytes.find(item, at + 1), ++count) {
                // Writes the value with its high byte first: 288 becomes 00 00 01 20.
                for (int byte = 0; byte < 4; ++byte)
                    bytes[at + item.size() + byte] = static_cast<char>(heights[i] >> (24 - 8 * byte));
            }
            // A height that is found nowhere would leave the file as it was and the test without
            // meaning.
            EXPECT_GT(count, 0u);
        }
        return bytes;
    };
    const std::string ntsc = "-bufsize 1001000 -rc_init_occupancy 1001000";
    // Each row describes a stream by the heights of the other raster of its system, so the
    // described lines are plausible in themselves and just the stream can contradict them.
    const struct {
        const char* name;
        Clip clip;
        std::array<std::int32_t, 4> heights;
        const wchar_t* message;
    } cases[] = {
        {"608 lines described as 576", {.coding = D10, .frames = 2}, {288, 288, 288, 0}, L"codes 304 lines a field"},
        {"576 lines described as 608",
         {.coding = D10, .frames = 2, .size = "720x576"},
         {304, 304, 288, 16},
         L"codes 288 lines a field"},
        {"480 lines described as 512",
         {.coding = D10, .frames = 2, .rate = "30000/1001", .options = ntsc, .size = "720x480"},
         {256, 256, 243, 13},
         L"codes 240 lines a field"},
        {"512 lines described as 480",
         {.coding = D10, .frames = 2, .rate = "30000/1001", .options = ntsc, .size = "720x512"},
         {240, 240, 240, 0},
         L"codes 256 lines a field"},
    };
    const TempDirectory folder;
    for (const auto& [name, clip, heights, message] : cases) {
        SCOPED_TRACE(name);
        const std::string source = folder.file("described.mxf");
        const std::string target = folder.file(name + ".mxf"s);
        writeFile(source, described(readFile(op1aClip(clip)), heights));
        HostJob job(source, target);
        EXPECT_THROW_MESSAGE(job.run(), Exceptions::InvalidFormat, message);
        // The refusal has to come before the target is created, or leave none behind.
        EXPECT_FALSE(std::filesystem::exists(target));

        // An OP-Atom rewrap decodes the first picture alone, for the clip's head frame, and is told so.
        const std::string clipFolder = folder.file(name);
        HostJob atoms(source, clipFolder);
        atoms.target().assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        atoms.target().metaFilePath(wide(clipFolder).c_str());
        EXPECT_THROW_MESSAGE(
            atoms.run(), Exceptions::CodecError,
            L"The clip's head frame, a JPEG image of its first picture, could not be made. The picture "
            L"decoder failed. Edit unit 0 of the codec's input: A decoded picture has ");
    }
}

TEST_F(Op1aDescription, TellsSoundCodingsByTheirLabels)
{
    constexpr auto mpegContainer = "060e2b34.04010102.0d010301.02044001"_ul;
    constexpr auto aacContainer = "060e2b34.0401010d.0d010301.02170100"_ul;
    // Swaps the descriptor for one of MPEG audio. The inner function captures by value because
    // container and coding are parameters of the outer one, which has returned by the time the
    // change is applied.
    const auto mpeg = [](auto container, auto coding) -> Change {
        return [=](Op1aInput& input) {
            auto& descriptor = input.replaceSoundDescriptor<MPEGAudioDescriptor>();
            descriptor.essenceContainer(container);
            descriptor.soundEssenceCompression(coding);
        };
    };
    // Keeps the AES-3 descriptor that ffmpeg wrote and changes its two labels. Dolby E and AIFF
    // are thus told from plain PCM by labels alone.
    const auto aes3 = [](auto container, auto coding) -> Change {
        return [=](Op1aInput& input) {
            input.set<AES3AudioEssenceDescriptor>().essenceContainer(container);
            input.set<AES3AudioEssenceDescriptor>().soundEssenceCompression(coding);
        };
    };
    // The first row names no compression: the MPEG container label by itself has to suffice for
    // Layer II. The others show that the coding label decides where there is one.
    const std::pair<Change, const wchar_t*> cases[] = {
        {mpeg(mpegContainer, std::nullopt), L"MPEG-1 Layer II"},
        {mpeg(mpegContainer, Labels::MPEG1_LAYER3_SOUND_ESSENCE_CODING), L"MPEG-1 Layer III"},
        {mpeg(aacContainer, Labels::MPEG4_AAC_LC_SBR_SOUND_ESSENCE_CODING), L"MPEG-4 AAC LC+SBR"},
        {aes3("060e2b34.04010101.0d010301.02060300"_ul, Labels::DOLBY_E_SOUND_ESSENCE_CODING), L"Dolby E"},
        {aes3("060e2b34.04010101.0e040301.02000000"_ul, Labels::AIFF_UNCOMPRESSED_SOUND_CODING), L"Uncompressed AIFF"},
    };
    for (const auto& [change, encoding] : cases) {
        Op1aInput input(op1aClip({.channels = 2}));
        change(input);
        EXPECT_STREQ(enumToWString(soundOf(input).m_soundEssenceEncoding), encoding);
    }
}

TEST_F(Op1aDescription, PlacesTheStartInATapeThatTheFileNames)
{
    const std::string path = op1aClip({.options = "-metadata reel_name=TAPE1"});
    Op1aInput input(path);
    // The tape is the second source package. Its timecode starts at 1000, the file's picture
    // begins 48 frames into the tape, and the origin skips 2 frames more, so the material starts
    // at 1000 + 48 + 2 = 1050.
    timecodeOf<SourcePackage>(input, 1).startTimecode(1000);
    firstSourceClip(trackOf<SourcePackage>(input))->startPosition(48);
    trackOf<SourcePackage>(input).origin(2);

    const SourceInfo& source = input.description().m_sourceInfo;
    EXPECT_EQ(source.m_physicalSourceDescriptor, SourceInfo::TapeDescriptor);
    EXPECT_EQ(source.m_physicalSourceName, L"TAPE1");
    EXPECT_EQ(source.m_physicalSourceID, probedUMID(path, "reel_umid"));
    ASSERT_EQ(source.m_physicalSourceTracks.size(), 2u);
    EXPECT_THAT(soundOf(input).m_physicalSourceTrackIDs, ElementsAre(source.m_physicalSourceTracks[1]->m_trackID));
    // The 2 frames before the origin are pre-charge, 2/25 of a second.
    EXPECT_EQ(pictureOf(input).m_essencePreCharge, Rational64(2, 25));
    EXPECT_EQ(input.description().m_startTimecode, TimeCode(25, 1050, false));
}

TEST_F(Op1aDescription, StandsInForATapeWithoutTimecode)
{
    Op1aInput input(op1aClip({.coding = DV25, .options = "-metadata reel_name=TAPE1"}));
    // The timecode track is the first one of the tape package, so the tape keeps its essence
    // tracks and loses its timecode.
    input.set<SourcePackage>(1).tracks.remove(0);
    trackOf<SourcePackage>(input, 1).editRate(Rational32(48000));
    // At 48 kHz a frame of 1/25 second has 1920 samples, so this origin is a pre-charge of 3
    // frames, given in samples.
    trackOf<SourcePackage>(input, 1).origin(3 * 1920);
    trackOf<MaterialPackage>(input, 1).editRate(Rational32(48000));

    const SourceInfo& source = input.description().m_sourceInfo;
    // A tape without timecode cannot place the material, so an import source takes its place. It
    // begins 3 frames before the material's 900,000, which leaves room for the sound's pre-charge,
    // and it has no tracks that picture or sound could refer to.
    EXPECT_EQ(source.m_physicalSourceDescriptor, SourceInfo::ImportDescriptor);
    EXPECT_EQ(source.m_physicalSourceTimecodeTrack->m_timecode, TimeCode(25, 900'000 - 3, false));
    EXPECT_TRUE(source.m_physicalSourceTracks.empty());
    EXPECT_TRUE(pictureOf(input).m_physicalSourceTrackIDs.empty());
}

TEST_F(Op1aDescription, FindsAStartTimecodeAtTheEssenceRate)
{
    // The rows cover a count at half the essence rate (108,000 frames at 30 are an hour, as are
    // 216,000 at 60), a drop frame flag that 25 a second cannot have, the file package's timecode
    // when the material has none, and no timecode at all.
    const struct {
        std::string rate;
        Change change;
        TimeCode expected;
    } cases[] = {
        {"60000/1001",
         [](Op1aInput& input) {
             timecodeOf<MaterialPackage>(input).roundedTimecodeBase(30);
             timecodeOf<MaterialPackage>(input).startTimecode(108'000);
         },
         {60, 216'000, false}},
        {"25", [](Op1aInput& input) { timecodeOf<MaterialPackage>(input).dropFrame(true); }, {25, 900'000, false}},
        {"25",
         [](Op1aInput& input) {
             removeTimecode<MaterialPackage>(input);
             // The origin of the timecode track counts as well: 900,000 + 10 = 900,010.
             getTimecodeTrack(input.set<SourcePackage>())->origin(10);
         },
         {25, 900'010, false}},
        {"30000/1001",
         [](Op1aInput& input) {
             // Without timecode in either package the count starts at 0, in drop frame because the
             // rate is 30000/1001.
             removeTimecode<MaterialPackage>(input);
             removeTimecode<SourcePackage>(input);
         },
         {30, 0, true}},
    };
    for (const auto& [rate, change, expected] : cases) {
        Op1aInput input(op1aClip({.rate = rate}));
        change(input);
        EXPECT_EQ(input.description().m_startTimecode, expected) << expected.toFrameCounter();
    }
}

/// Clip-wrapped sound alone may have all its tracks, the timecode's too, at the sampling rate; its timecode still
/// counts frames at its base.
TEST_F(Op1aDescription, CountsTheTimecodeOfSoundAloneAtItsBase)
{
    // Sets every timeline track to count samples, the timecode's included, while the timecode
    // keeps a base of 25. Its start of 900,005 is still a number of frames and must not be
    // converted from samples.
    const auto atSamplingRate = [](Op1aInput& input) {
        for (auto* track : input.container().getMetadata().sets<TimelineTrack>())
            track->editRate(Rational32(48000));
        input.set<FileDescriptor>().sampleRate(Rational32(48000));
        for (auto* timecode : input.container().getMetadata().sets<TimecodeComponent>()) {
            timecode->roundedTimecodeBase(25);
            timecode->startTimecode(900'005);
        }
    };
    const std::pair<Change, TimeCode> cases[] = {
        {atSamplingRate, {25, 900'005, false}},
        {[&](Op1aInput& input) {
             atSamplingRate(input);
             removeTimecode<MaterialPackage>(input);
             // The origin is in units of the track's edit rate, here samples: 2 * 1920 of them are
             // 2 frames, so the expected start is 900,005 + 2.
             getTimecodeTrack(input.set<SourcePackage>())->origin(2 * 1920);
         },
         {25, 900'007, false}},
    };
    for (const auto& [change, expected] : cases) {
        Op1aInput input(gstreamerClip(GStreamerClip::PCMOnly, 5));
        change(input);
        EXPECT_EQ(soundOf(input).m_editRate, 48000);
        EXPECT_EQ(input.description().m_startTimecode, expected)
            << input.description().m_startTimecode.toFrameCounter();
    }
}

/// Sound alone that counts its samples, as ffmpeg's atom of sound without a tape, gives the file no frame rate of its
/// own. The physical source that it is described with counts its timecode at the rate of the file's timecode track,
/// whose frames its start timecode counts, and not at the default rate: a clip made of it was refused as inconsistent.
TEST_F(Op1aDescription, CountsTheTimecodeOfSoundAloneAtTheRateOfItsTimecodeTrack)
{
    for (const auto& [rate, editRate, base] :
         {std::tuple{"30000/1001", Rational32(30000, 1001), 30}, std::tuple{"60000/1001", Rational32(60000, 1001), 60},
          std::tuple{"24000/1001", Rational32(24000, 1001), 24}}) {
        SCOPED_TRACE(rate);
        Op1aInput input(cachedFixture("sound-atom.mxf", "ffmpeg -v error -y -f lavfi -i aevalsrc=0:s=48000 -t 0.2 "
                                                        "-c:a pcm_s16le -mxf_audio_edit_rate " +
                                                            std::string(rate) + " -f mxf_opatom \"$OUT\""));
        const AssetInfo& description = input.description();
        EXPECT_EQ(soundOf(input).m_editRate, 48000);
        // The timecode counts at a whole base, 30 for 30000/1001, while the track below keeps the
        // exact rate. The two must not be mixed up.
        EXPECT_EQ(description.m_startTimecode.frameRate(), base);
        ASSERT_TRUE(description.m_sourceInfo.m_physicalSourceTimecodeTrack);
        EXPECT_EQ(description.m_sourceInfo.m_physicalSourceTimecodeTrack->m_editRate, editRate);
        // The rate computed for the asset is that of the timecode track and not the 48,000 of its
        // sound.
        EXPECT_EQ(AssetInfoHandler::computeEditRate(description), editRate);
    }
}

TEST_F(Op1aDescription, RefusesMetadataThatItCannotFollow)
{
    // Each change breaks one thing in an otherwise valid clip of 25 frames a second, and the
    // message has to name that thing. The decimal 1107296256 is the track number 0x42000000.
    const std::pair<Change, const wchar_t*> cases[] = {
        {[](Op1aInput& in) { timecodeOf<MaterialPackage>(in).roundedTimecodeBase(0); },
         L"inconsistent with essence Edit Rate '25/1."},
        {[](Op1aInput& in) { timecodeOf<MaterialPackage>(in).roundedTimecodeBase(30); }, L"Rounded Timecode Base '30'"},
        {[](Op1aInput& in) { trackOf<MaterialPackage>(in).editRate(Rational32(25, 0)); },
         L"AssetInfo has zero Edit Rate."},
        {[](Op1aInput& in) { firstSourceClip(trackOf<MaterialPackage>(in))->startPosition(1); },
         L"offset different from '0'"},
        {[](Op1aInput& in) { in.set<SourcePackage>().packageUID(MXF::SDK::Types::UMID32()); },
         L"plays a source package that the file does not hold"},
        {[](Op1aInput& in) { trackOf<SourcePackage>(in).trackNumber(0x42000000); }, L"TrackNumber '1107296256'."},
        {[](Op1aInput& in) { trackOf<SourcePackage>(in).origin(std::nullopt); },
         L"Origin is missing at referenced Source Track"},
        {[](Op1aInput& in) { in.set<MultipleDescriptor>().subDescriptors.remove(1); },
         L"Failed to locate track FileDescriptor"},
        {[](Op1aInput& in) { in.set<GenericSoundEssenceDescriptor>().channelCount(UINT32_MAX); },
         L"a ChannelCount of 4294967295"},
        {[](Op1aInput& in) {
             auto& width = in.set<CDCIEssenceDescriptor>().storedWidth;
             // Writes raw bytes past the typed accessor: nine bytes where the property is an
             // integer of four.
             in.set<CDCIEssenceDescriptor>().setValue(width.definition(), MXF::SDK::Metadata::Bytes(9, 1));
         },
         L"StoredWidth"},
        {[](Op1aInput& in) {
             // The last track reference of the material package then leads to no set.
             auto& material = in.set<MaterialPackage>();
             MXF::SDK::Metadata::Bytes tracks = *material.value(material.tracks.definition());
             // The references are stored one after another, so flipping the last byte spoils the
             // last reference alone and leaves the others and the count intact.
             tracks.back() ^= 0xFF;
             material.setValue(material.tracks.definition(), tracks);
         },
         L"Null track in Material Package."},
    };
    for (const auto& [change, message] : cases) {
        Op1aInput input(op1aClip({}));
        change(input);
        EXPECT_THROW_MESSAGE(input.description(), Exceptions::BaseException, message);
    }
}

/// A descriptor that names the legacy container of AAF leaves its mapping to the one that the preface lists, and a
/// track number names the kind of its element. Where the two disagree, or a lone atom's mapping has a private label,
/// the refusal says what the file holds and, for the atom, how it can be read.
TEST_F(Op1aDescription, SaysWhyTheContainerOfATrackCannotBeRead)
{
    using MXF::SDK::GenericContainer::RP224UniversalLabels::legacyEssenceContainer;
    // The descriptor of one track gets the legacy label, and the preface then lists just the label
    // of the other track. The track is therefore read with a mapping of the wrong kind.
    const auto leavesTheMappingTo = [](auto descriptor, auto other) {
        return [=](Op1aInput& in) {
            std::invoke(descriptor, in).essenceContainer(legacyEssenceContainer);
            in.set<Preface>().essenceContainers.assign({*std::invoke(other, in).essenceContainer()});
        };
    };
    // The return type is spelled out because a plain lambda would return a copy of the set, and
    // the change would then miss the one in the file.
    const auto picture = [](Op1aInput& in) -> FileDescriptor& { return in.set<MPEG2VideoDescriptor>(); };
    const auto sound = [](Op1aInput& in) -> FileDescriptor& { return in.set<WAVEAudioEssenceDescriptor>(); };
    const TempDirectory folder;
    // This row needs an OP-Atom file whose labels are already private when it is opened, so the
    // bytes are rewritten on disk and its change does nothing.
    writeFile(folder.file("private.mxf"),
              withPrivateVC3Labels(readFile(opAtomPictureClip({.coding = VC3, .frames = 2}))));
    const struct {
        const char* name;
        std::string path;
        Change change;
        std::wstring message;
    } cases[] = {
        {"a picture that leaves its mapping to the sound's", op1aClip({}), leavesTheMappingTo(picture, sound),
         L"Unexpected Audio EssenceContainer kind for the Element Item Type signaling Picture: the track's number makes "
         L"it a picture element, but its container label 06.0e.2b.34.04.01.01.01.0d.01.03.01.02.06.03.00, which the "
         L"preface lists in place of the legacy container of AAF that its descriptor names, maps sound."},
        {"a sound that leaves its mapping to the picture's", op1aClip({.coding = AVCLongGOP}),
         leavesTheMappingTo(sound, [](Op1aInput& in) -> FileDescriptor& { return in.set<CDCIEssenceDescriptor>(); }),
         L"Unexpected Video EssenceContainer kind for the Element Item Type signaling Sound: the track's number makes "
         L"it a sound element, but its container label 06.0e.2b.34.04.01.01.0a.0d.01.03.01.02.10.60.01, which the "
         L"preface lists in place of the legacy container of AAF that its descriptor names, maps pictures."},
        {"a sound whose number is a picture's", op1aClip({}),
         [](Op1aInput& in) { trackOf<SourcePackage>(in, 1).trackNumber(0x15010000); },
         L"Unexpected Audio EssenceContainer kind for the Element Item Type signaling Picture: the track's number makes "
         L"it a picture element, but its container label 06.0e.2b.34.04.01.01.01.0d.01.03.01.02.06.03.00 maps sound."},
        {"a privately labelled atom", folder.file("private.mxf"), [](Op1aInput&) {},
         L"Unknown EssenceContainer kind for the Element Item Type signaling Picture: the container label "
         L"06.0e.2b.34.04.01.01.01.0e.04.03.01.02.06.01.02, which the preface lists in place of the legacy container of "
         L"AAF that its descriptor names, is no registered mapping, as some writers label the mappings of their "
         L"OP-Atom files. Read the file as an OP-Atom clip, from its atom files with or without their AAF."},
    };
    for (const auto& [name, path, change, message] : cases) {
        SCOPED_TRACE(name);
        Op1aInput input(path);
        change(input);
        EXPECT_THROW_MESSAGE(input.description(), Exceptions::InvalidFormat, message);
    }
}

/// A writer that rounds the stored rectangle up to whole tiles, or to whole macroblocks as for other codings,
/// describes more lines than a codestream decodes to: the codestream's image, which its sub-descriptor gives or else
/// the first codestream itself, is the rectangle that the pictures fill, or every decoder that checks its lines
/// refuses them. ffmpeg writes no sub-descriptor: some rows give the file one.
TEST_F(Op1aDescription, TakesTheStoredRectangleOfJPEG2000PicturesFromTheirCodestreams)
{
    // 4:4:4, whose encoding no television raster refines.
    const std::string clip = op1aClip({.coding = JPEG2000, .frames = 2, .options = "-pix_fmt yuv444p"});
    const auto describeCodestreams = [](Op1aInput& in) {
        auto& codestream = in.container().getMetadata().create<JPEG2000PictureSubDescriptor>();
        // The image of a codestream is its grid size less the offset: 336 - 16 = 320 by 250 - 10 =
        // 240. The offsets are not zero, so a reader that took the grid size for the image would
        // give 336 by 250.
        codestream.xsiz(336);
        codestream.ysiz(250);
        codestream.xOsiz(16);
        codestream.yOsiz(10);
        in.set<CDCIEssenceDescriptor>().linkedSubDescriptors.append(codestream);
    };
    // Each row gives the rectangles that the descriptor states and, in the last two columns, the
    // stored one that is expected. The sub-descriptor is present where the first column says so;
    // otherwise the size has to come from the first codestream.
    const struct {
        bool described;
        std::uint32_t width, height, sampledWidth, displayHeight;
        std::uint8_t layout;
        std::uint32_t storedWidth, storedHeight;
    } cases[] = {
        {true, 512, 256, 512, 256, 0, 320, 240},  // whole tiles of 256
        {true, 320, 240, 320, 240, 0, 320, 240},  // as written
        {true, 512, 256, 512, 256, 1, 512, 256},  // fields, which the codestreams' image does not give
        {true, 300, 200, 300, 200, 0, 300, 200},  // smaller than the codestreams' image: the descriptor stands
        {false, 320, 256, 320, 240, 0, 320, 240}, // whole macroblocks, past the displayed lines
        {false, 512, 512, 512, 240, 1, 512, 512}, // fields
    };
    for (const auto& [described, width, height, sampledWidth, displayHeight, layout, storedWidth, storedHeight] :
         cases) {
        SCOPED_TRACE(testing::Message() << width << "x" << height << (described ? " described" : "") << " layout "
                                        << int(layout));
        Op1aInput input(clip);
        if (described)
            describeCodestreams(input);
        auto& descriptor = input.set<CDCIEssenceDescriptor>();
        descriptor.storedWidth(width);
        descriptor.storedHeight(height);
        descriptor.sampledWidth(sampledWidth);
        // The sampled height follows the stated stored height, so it is too large wherever the
        // stored one is, and both have to be corrected.
        descriptor.sampledHeight(height);
        descriptor.displayWidth(sampledWidth);
        descriptor.displayHeight(displayHeight);
        descriptor.frameLayout(layout);
        const PictureTrackInfo& picture = pictureOf(input);
        EXPECT_EQ(picture.m_storedWidth, storedWidth);
        EXPECT_EQ(picture.m_storedHeight, storedHeight);
        // The sampled rectangle may not reach beyond the stored one, so it shrinks with it: 512 by
        // 256 becomes 320 by 240 in the first row.
        EXPECT_EQ(picture.m_sampledWidth, storedWidth);
        EXPECT_EQ(picture.m_sampledHeight, storedHeight);
    }
}

/// ffmpeg describes its RGB codestreams by a CDCI descriptor, of 4:4:4 and of the identity coding equations (GBR):
/// they are RGB, or every transcode swaps their colours, and those equations are no recommendation of theirs. The
/// descriptor's black and white are then the components' levels, which targets carry.
TEST_F(Op1aDescription, TakesJPEG2000OfTheIdentityCodingEquationsAsRGBInACDCIDescriptor)
{
    // The identity column says whether the test sets the GBR equations itself. For the two RGB
    // formats ffmpeg has written them already. The fourth row turns a YUV clip into RGB this way,
    // so the levels expected are the 16 and 235 of its descriptor.
    const struct {
        const char* options;
        const char* size;
        bool identity;
        ColorModel model;
        ColorRec rec; ///< The identity equations name no recommendation for RGB: a raster may give it, here none.
        std::optional<RGBAData> componentLevels;
    } cases[] = {
        {"-pix_fmt rgb24", "", false, COLORMODEL_RGB, ColorRec::NotSet, RGBAData{0, 255}},
        {"-pix_fmt rgb48le", "", false, COLORMODEL_RGB, ColorRec::NotSet, RGBAData{0, 65535}},
        {"-pix_fmt yuv444p", "", false, COLORMODEL_YUV, ColorRec::NotSet, std::nullopt},
        {"-pix_fmt yuv444p", "", true, COLORMODEL_RGB, ColorRec::NotSet, RGBAData{16, 235}},
        {"-pix_fmt yuv422p", "1920x1080", true, COLORMODEL_YUV, ColorRec::Unknown, std::nullopt}, // subsampled: no RGB
    };
    for (const auto& [options, size, identity, model, rec, componentLevels] : cases) {
        SCOPED_TRACE(testing::Message() << options << (identity ? " GBR" : ""));
        Op1aInput input(op1aClip({.coding = JPEG2000, .frames = 1, .options = options, .size = size}));
        if (identity)
            input.set<CDCIEssenceDescriptor>().codingEquations(
                Utilities::EssenceUtilities::Labels::CODING_EQUATIONS_GBR);
        const PictureTrackInfo& picture = pictureOf(input);
        ASSERT_TRUE(picture.m_compressedData);
        EXPECT_EQ(picture.m_compressedData->m_colorModel, model);
        EXPECT_EQ(PictureTrackInfoHandler::colorRec(picture), rec);
        EXPECT_EQ(picture.m_rgbaData, componentLevels);
        // Levels are given in one form alone: a picture taken as RGB has component levels and no
        // CDCI data, a YUV picture the reverse.
        EXPECT_EQ(picture.m_cdciData.has_value(), model == COLORMODEL_YUV);
    }
}

/// The generic uncompressed mapping gives no pixel format: its pictures are described by the sampling of their
/// descriptor, as pictures that no job reads.
TEST_F(Op1aDescription, DescribesPicturesOfTheGenericUncompressedMappingAsNotRead)
{
    Op1aInput input(op1aClip({}));
    constexpr auto uncompressed = "060e2b34.04010101.0d010301.02050105"_ul;
    input.set<MPEG2VideoDescriptor>().essenceContainer(uncompressed);
    // The preface lists the new picture label together with that of the sound, as it must agree
    // with both descriptors.
    input.set<Preface>().essenceContainers.assign({uncompressed, "060e2b34.04010101.0d010301.02060300"_ul});
    const PictureTrackInfo& picture = pictureOf(input);
    EXPECT_EQ(picture.m_pictureEssenceEncoding, PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_UNCOMPRESSED);
    ASSERT_TRUE(picture.m_compressedData);
    // The subsampling of 2 in both directions is the 4:2:0 of the MPEG-2 clip whose descriptor was
    // kept; the new label says nothing of it.
    EXPECT_EQ(picture.m_compressedData->m_horizontalSubSampling, 2u);
    EXPECT_EQ(picture.m_compressedData->m_verticalSubsampling, 2u);
    EXPECT_EQ(picture.m_storedWidth, 352u);
    EXPECT_TRUE(PictureTrackInfoHandler::isUncompressedOfNoPixelFormat(picture));
}

TEST_F(Op1aDescription, DescribesASourceTrackOnceAndMendsOldConventions)
{
    Op1aInput input(op1aClip({.coding = AVCLongGOP, .frames = 2, .options = "-s 1280x720"}));
    // A second material track that plays the same source track must not become a second picture:
    // the asset still has two tracks.
    input.set<MaterialPackage>().tracks.append(input.container().getMetadata().copyOf(trackOf<MaterialPackage>(input)));
    // Files of version 1.2 keep the active format in the low four bits. The code 9 moves up by
    // three bits to 0x48, and the aspect ratio of 16:9 sets 0x04, which gives the 0x4c expected
    // below.
    input.set<Preface>().version(MXF::SDK::Types::Version{1, 2});
    input.set<CDCIEssenceDescriptor>().aspectRatio(Rational32(16, 9));
    input.set<CDCIEssenceDescriptor>().activeFormatDescriptor(0x09);
    input.set<AVCSubDescriptor>().avcMaximumBitrate(36'000'000);

    EXPECT_EQ(input.description().m_tracks.size(), 2u);
    EXPECT_EQ(pictureOf(input).m_activeFormatDescriptor, 0x4c);
    // 35,999,744 is 35,156 * 1024, the greatest multiple of 1024 that is not above the 36,000,000
    // stated.
    EXPECT_EQ(pictureOf(input).m_maxBitRate, 35'999'744u);

    // A line map has one entry for each field. The description exists by now, so the extractor is
    // called directly to read the changed set.
    input.set<CDCIEssenceDescriptor>().videoLineMap.remove(1);
    EXPECT_THROW_MESSAGE(Op1a::MXFAssetInfoExtractor().extract(input.session, true), Exceptions::InvalidFormat,
                         L"Invalid video line map count");
}

TEST_F(Op1aDescription, IdentifiesChannelsByTheirLabels)
{
    Op1aInput input(op1aClip({.channels = 2}));
    // Fills in what both kinds of label need, links the label to the sound descriptor and returns
    // it, so the caller can set what is special to its kind. Each label gets a link ID of its own,
    // by which the others can refer to it.
    const auto addLabel = [&](auto& label, const wchar_t* symbol) -> auto&
    {
        label.mcaLabelDictionaryID("060e2b34.0401010d.03020101.00000000"_ul);
        label.mcaLinkID(MXF::SDK::Types::Factories::UID::generateUUID());
        label.mcaTagSymbol(symbol);
        input.set<GenericSoundEssenceDescriptor>().linkedSubDescriptors.append(label);
        return label;
    };
    auto& metadata = input.container().getMetadata();
    auto& group = addLabel(metadata.create<SoundfieldGroupLabelSubDescriptor>(), L"sgST");
    auto& right = addLabel(metadata.create<AudioChannelLabelSubDescriptor>(), L"chR");
    // The label is for the second channel although it is the sole channel label, so it must land
    // at index 1 and leave the first channel without one.
    right.mcaChannelID(2);
    right.soundfieldGroupLinkID(group.mcaLinkID());
    right.rfc5646SpokenLanguage("de-CH");

    ASSERT_EQ(soundOf(input).m_channelData.size(), 2u);
    EXPECT_EQ(soundOf(input).m_channelData[1].channelUUID, right.mcaLinkID());
    const MultiChannelAudioInfo& labels = *input.description().m_multiChannelAudioInfo;
    const MCAAudioChannel& channel = *labels.audioChannelMap().at(*right.mcaLinkID());
    EXPECT_EQ(channel.m_rfc5646SpokenLanguage, L"de-CH");
    // Follows the link of the channel to its group as a reader would, which fails if either of the
    // two IDs was not taken over.
    EXPECT_EQ(labels.soundfieldGroupMap().at(*channel.m_soundfieldGroupLinkID)->m_mcaTagSymbol, L"sgST");

    // The symbol is required. Removing it after the description was made calls for a second
    // extraction.
    right.mcaTagSymbol(std::nullopt);
    EXPECT_THROW_MESSAGE(Op1a::MXFAssetInfoExtractor().extract(input.session, false), Exceptions::InvalidFormat,
                         L"does not define the MCA Tag Symbol.");
}

TEST_F(Op1aDescription, RefusesValuesAndReferencesThatNoFileCanHave)
{
    // The first item of the tag in the file, which is that of the header metadata; `at` counts from its tag.
    const auto patched = [](std::string bytes, std::uint16_t tag, std::size_t at, const std::string& value) {
        // The replacement has the length of what it covers, so the size of the file and all
        // offsets in it stay as they were.
        const std::vector<std::uint64_t> items = localItemOffsets(bytes, tag);
        EXPECT_FALSE(items.empty());
        if (!items.empty())
            bytes.replace(items.front() + at, value.size(), value);
        return bytes;
    };
    // Of 48 kHz, and of 4 bytes and 16 bytes.
    constexpr std::uint16_t rate48k = 0x3d03;
    constexpr std::uint16_t sequence = 0x4803;
    constexpr std::uint16_t storedWidth = 0x3203;
    constexpr std::uint16_t displayHeight = 0x3208;
    constexpr std::uint16_t sampledYOffset = 0x3207;
    const std::string dv = readFile(op1aClip({.coding = DV25, .frames = 3}));
    // An item's value begins 4 bytes after its tag, behind tag and length. For a rate, 4 is the
    // numerator and 8 the denominator, so ff ff ff ff at 8 makes 48000/-1, reported as -48000/1.
    // Strings with zero bytes are built with their length, or they would end at the first one.
    const struct {
        const char* name;
        std::string bytes;
        std::wstring message;
    } cases[] = {
        {"a sampling rate", patched(dv, rate48k, 4, "\x7f\xff\xff\xff"),
         L"A sound descriptor states an AudioSamplingRate of 2147483647/1 Hz"},
        {"a negative sampling rate", patched(dv, rate48k, 8, "\xff\xff\xff\xff"),
         L"A sound descriptor states an AudioSamplingRate of -48000/1 Hz"},
        {"a sampling rate of zero", patched(dv, rate48k, 4, std::string("\x00\x00\x00\x00", 4)),
         L"A sound descriptor states an AudioSamplingRate of 0/1 Hz"},
        {"a stored width", patched(dv, storedWidth, 4, "\x7f\xff\xff\xff"),
         L"A picture descriptor states a StoredWidth of 2147483647, where pictures are 32768 pixels wide at most."},
        {"a display height", patched(dv, displayHeight, 4, std::string("\x00\x01\x00\x00", 4)),
         L"A picture descriptor states a DisplayHeight of 65536, where pictures are 32768 lines high at most."},
        {"an offset", patched(dv, sampledYOffset, 4, std::string("\x80\x00\x00\x00", 4)),
         L"A picture descriptor states a SampledYOffset of -2147483648, where offsets lie within 32768 lines."},
        {"a track's sequence", patched(dv, sequence, 4, "\xff"),
         L"The strong reference TrackSegment of the TimelineTrack"},
    };
    for (const auto& [name, bytes, message] : cases) {
        SCOPED_TRACE(name);
        const TempDirectory folder;
        const std::string path = folder.file("damaged.mxf");
        writeFile(path, bytes);
        EXPECT_THROW_MESSAGE(Op1aInput(path).description(), Exceptions::InvalidFormat, message);
    }
}

/// Each sound element holds the samples of one frame, beside pictures or alone at a frame rate, which shows which of a
/// contradicting BlockAlign and QuantizationBits the writer meant, and whether the sampling rate is the elements'.
TEST_F(Op1aDescription, TakesTheSampleSizeThatTheSoundElementsHold)
{
    constexpr std::uint16_t bits = 0x3d01;
    constexpr std::uint16_t blockAlign = 0x3d0a;
    constexpr std::uint16_t samplingRate = 0x3d03;
    // Every copy of the descriptor, in the header and the footer alike; the value follows the tag and its length.
    const auto patched = [](std::string bytes, std::uint16_t tag, const std::string& value) {
        constexpr std::size_t tagAndLength = 4;
        const std::vector<std::uint64_t> items = localItemOffsets(bytes, tag);
        EXPECT_FALSE(items.empty());
        for (const std::uint64_t at : items)
            bytes.replace(at + tagAndLength, value.size(), value);
        return bytes;
    };
    // Two channels of 16 bits make samples of 4 bytes. A frame at 25 a second then holds 1920 * 4
    // = 7680 bytes, and an edit unit at 10 a second 4800 * 4 = 19,200.
    const struct {
        std::string path;
        std::wstring element; ///< Its bytes, and what the elements hold.
    } sources[] = {
        {op1aClip({.coding = DV25, .frames = 3, .channels = 2}), L"7680 bytes"},
        {soundOnlyClip(48'000, 2), L"19200 bytes"},
    };
    for (const auto& [source, element] : sources) {
        SCOPED_TRACE(source);
        const std::string stated = readFile(source);
        const std::string unit = source == sources[0].path ? "25/1" : "10/1";
        // For the DV clip, 7680 bytes over 1920 samples give 4 bytes a sample, so either wrong
        // statement is corrected. With a BlockAlign of 5 and 24 bits, the element would need 9600
        // or 11,520 bytes, and neither fits. At 32 kHz it would need 1280 * 4 = 5120.
        const struct {
            const char* name;
            std::string bytes;
            std::wstring refusal; ///< Empty where the track is described with 16 bits in samples of 4 bytes.
        } cases[] = {
            {"the stated file", stated, L""},
            {"24 bits in samples of 4 bytes", patched(stated, bits, "\0\0\0\x18"s), L""},
            {"64 bits in samples of 4 bytes", patched(stated, bits, "\0\0\0\x40"s), L""},
            {"16 bits in samples of 6 bytes", patched(stated, blockAlign, "\0\x06"s), L""},
            {"24 bits in samples of 5 bytes", patched(patched(stated, blockAlign, "\0\x05"s), bits, "\0\0\0\x18"s),
             L"A sound descriptor states a BlockAlign of 5 bytes, ChannelCount of 2 and QuantizationBits of 24, which "
             L"contradict each other, and its elements of " +
                 element + L" confirm neither."},
            {"a sampling rate of 32 kHz", patched(stated, samplingRate, "\0\0\x7d\0"s),
             L"A sound element of " + element + L" does not hold the samples of one edit unit at " +
                 std::wstring(unit.begin(), unit.end()) + L" that an AudioSamplingRate of 32000/1 Hz"},
        };
        for (const auto& [name, bytes, refusal] : cases) {
            SCOPED_TRACE(name);
            const TempDirectory folder;
            const std::string path = folder.file("patched.mxf");
            writeFile(path, bytes);
            Op1aInput input(path);
            if (!refusal.empty()) {
                EXPECT_THROW_MESSAGE(input.description(), Exceptions::InvalidFormat, refusal);
                continue;
            }
            const SoundTrackInfo& sound = soundOf(input);
            EXPECT_EQ(sound.m_quantizationBits, 16u);
            EXPECT_EQ(sound.m_waveData->m_blockAlign, 4u);
            // 48,000 samples of 4 bytes each: the byte rate follows the corrected sample size and
            // not the stated one.
            EXPECT_EQ(sound.m_waveData->m_avgBytesPerSecond, 192'000u);
        }
    }
}

TEST(RGBADescriptor, GivesTheColourModelOfItsLayout)
{
    // Builds a descriptor from pairs of a component code and its depth in bits, in the order of
    // the layout, and fills a track from it. The last argument says whether the file counts as
    // generated, which makes the rules stricter.
    const auto describe = [](std::vector<std::pair<int, int>> components, bool generatedFile = false) {
        MXF::SDK::Metadata::PartitionMetadata metadata;
        auto& descriptor = metadata.create<RGBAEssenceDescriptor>();
        MXF::SDK::Types::RGBALayout layout;
        for (std::size_t i = 0; i < components.size(); ++i)
            layout.set(i, components[i].first, components[i].second);
        descriptor.pixelLayout(layout);
        descriptor.componentMinRef(64);
        PictureTrackInfo track;
        Op1a::MXFUtilities::fillDataFromRGBADescriptor(descriptor, track, generatedFile);
        return track;
    };

    // The depth is that of the colour components alone: alpha is reported apart with 2 bits, and
    // the fill component is passed over.
    const PictureTrackInfo rgba = describe({{'A', 2}, {'B', 10}, {'G', 10}, {'R', 10}, {'F', 1}});
    EXPECT_EQ(rgba.m_compressedData, CompressedData(COLORMODEL_RGB, 10, 1, 1));
    EXPECT_EQ(rgba.m_alphaSampleDepth, 2u);
    EXPECT_EQ(rgba.m_rgbaData->m_componentMinRef, 64u);

    const PictureTrackInfo yuv = describe({{'Y', 10}, {'U', 10}, {'V', 10}});
    EXPECT_FALSE(yuv.m_rgbaData);
    // The same reference level of 64 goes to the CDCI data when the components are luma and
    // chroma, and to the RGBA data when they are colours.
    EXPECT_EQ(yuv.m_cdciData->m_blackRefLevel, 64u);
    EXPECT_EQ(describe({{0xd8, 12}, {0xd9, 12}, {0xda, 12}}).m_compressedData,
              CompressedData(COLORMODEL_XYZ, 12, 1, 1));
    // A layout without a known set of components is no error: the data stay at their defaults.
    EXPECT_EQ(describe({{'P', 8}}).m_compressedData, CompressedData());

    EXPECT_THROW_MESSAGE(describe({{'R', 8}, {'G', 8}, {'B', 10}}), Exceptions::InvalidFormat, L"different depths");
    // The fill component that was accepted above is refused once the file counts as generated.
    EXPECT_THROW_MESSAGE(describe({{'R', 8}, {'G', 8}, {'B', 8}, {'F', 8}}, true), Exceptions::InvalidFormat,
                         L"fill component");
}

} // namespace
