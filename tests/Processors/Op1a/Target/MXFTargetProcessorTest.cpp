/*
 * Drives the OP1a writing processor through whole jobs and checks what comes out, down to
 * partitions, packages, index segments and the stored bytes. Most tests build an Op1aTarget from a
 * small generated clip, change its track description, edit units, asset or constraints, and then
 * write, either in one call or by creating the processor first so that it can be inspected or
 * stepped. The result is read back through MxfLayout and outside tools and compared with the units
 * that went in. Refusals are checked by exception message and fallbacks by captured warnings, so a
 * log capture has to be alive before the write it observes.
 */
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Model/DataTrackInfo.h"
#include "Model/MultiChannelAudioInfo.h"
#include "Processors/Op1a/Target/PackageUIDs.h"
#include "Processors/Op1a/Target/TargetSink.h"
#include "platform/MXF/Essence/QvxUncompressedHeader.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/LoopbackServer.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/MxfLayout.h"
#include "tests/Support/Op1aTarget.h"
#include "tests/Support/ProcessorHarness.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <tuple>

namespace {

using namespace MXF::SDK::Metadata::Structural;
using namespace TestSupport;
using namespace Vantrel;
using MXF::SDK::Types::UMID32;
using MXF::SDK::Utils::TimeCode;
using enum PresetsAndOverrides::ContainerTemplate;
using Level = LogCapture::Level;
namespace Features = Utilities::Features;

// The shared starting point for many tests: five frames at 25 per second with two sound tracks, so
// units[0] is the picture and units[1] and units[2] are sound. Expected counts such as 550 or 255
// edit units are multiples of these five frames.
const Clip proRes{.coding = ClipCoding::ProRes, .frames = 5, .soundTracks = 2, .bits = 24};
// Bytes 0 to 15 are the label, length and instance fields, and bytes 16 to 31 count from 00 to 0f,
// so a test can recognise which part of the UMID reappears in a file.
const UMID32 givenUID(L"060a2b340101010501010d2013000000000102030405060708090a0b0c0d0e0f");

// The reference points into the current target.info, so fetch it again after info or its track
// list has been replaced.
PictureTrackInfo& pictureOf(Op1aTarget& target)
{
    return *AssetInfoHandler::pictureTrack(*target.info, 0);
}

SoundTrackInfo& soundOf(Op1aTarget& target)
{
    return *AssetInfoHandler::soundTrack(*target.info, 0);
}

// Each call installs a new policy and drops whatever was set on the previous one. A call whose
// result is ignored is therefore a reset to the defaults.
FileWritingPolicy& policyOf(Op1aTarget& target)
{
    target.asset.setFileWritingPolicy(Core::makeShared<FileWritingPolicy>());
    return *target.asset.fileWritingPolicy();
}

/// Plays the clip so many times in a row.
void repeat(Op1aTarget& target, int times)
{
    // The loop starts at 1 because the list already holds the first pass: 5 units and times = 110
    // give 550. The copy is needed because insert() may not take its range from the vector it is
    // growing.
    for (std::vector<std::string>& units : target.units) {
        const std::vector<std::string> once = units;
        for (int i = 1; i < times; ++i)
            units.insert(units.end(), once.begin(), once.end());
    }
    // The duration has to grow with the units, or the description would disagree with the essence
    // that is delivered.
    target.info->m_duration *= times;
}

// The output format drops section wrappers and keys, leaving one bare value per line, which is why
// expected strings end in a newline. The path is quoted for the shell but entries is not, so it
// must hold no characters special to the shell.
std::string probe(const std::string& path, const std::string& entries)
{
    return outputOf("ffprobe -v error -select_streams 0 -of default=nw=1:nk=1 -show_entries " + entries + " " +
                    shellQuoted(path));
}

// Gathers the derived signal properties into one tuple so that two tracks compare with a single
// equality. The tuple holds copies and does not depend on the track afterwards.
auto signalOf(const PictureTrackInfo& track)
{
    using Handler = PictureTrackInfoHandler;
    return std::tuple(track.m_editRate, Handler::signalStandard(track), Handler::displayAspectRatio(track),
                      Handler::uncompressedDisplayBufferHeight(track), Handler::componentDepth(track),
                      Handler::chromaComplexity(track));
}

// Takes the first material package in the file, which is the header's copy whenever the header
// carries metadata. A duration that was unknown when the header was written shows up as -1.
Rational64 headerDuration(const MxfLayout& layout)
{
    return packageDurationInSeconds(layout.first<MaterialPackage>());
}

TEST(MXFTargetProcessor, RewrapsIntoPartitionsOfTenSeconds)
{
    Op1aTarget target(proRes);
    // 5 frames times 110 is 550 edit units, or 22 seconds at 25 per second: two full partitions of
    // 250 and a rest of 50.
    repeat(target, 110);
    target.info->m_materialID = numberedUMID(7);
    target.info->m_materialName = L"Evening news";
    // The processor is created separately because its counter and resulting asset are examined
    // after the run.
    Op1aTarget::Processor& processor = target.create();
    const std::string path = target.run();

    expectPlayableMxf(path);
    for (int track = 0; track < 3; ++track)
        EXPECT_TRUE(streamPackets(path, track) == target.units[track]);
    // The tool reports milliseconds: 550 / 25 = 22 seconds = 22000.
    EXPECT_EQ(mediaInfo(path, "General;%Format_Profile%, %Format_Settings%, %Duration%"),
              "OP-1a, Closed / Complete, 22000");
    EXPECT_EQ(probe(path, "format_tags=timecode"), "10:00:00:00\n");
    EXPECT_EQ(processor.processedEditUnitsCount(), 550u);
    EXPECT_TRUE(*processor.resultingAsset() == target.asset);

    const MxfLayout layout(path);
    // Frames of varying size can be indexed only once they are written, so each index segment sits
    // in the partition after its essence. The first body partition has no index, and the last one
    // holds nothing but the index for the final 50 units.
    EXPECT_EQ(layout.outline(), "Hm b[250] bi[250] bi[50] bi Fmi RIP");
    EXPECT_EQ(layout.first<MaterialPackage>().packageUID(), numberedUMID(7));
    EXPECT_EQ(layout.first<MaterialPackage>().name(), L"Evening news");
    const std::vector<Identification*> identifications = layout.first<Preface>().identifications();
    // Asserted rather than expected, because the lines below index into the vector.
    ASSERT_EQ(identifications.size(), 2u);
    EXPECT_EQ(identifications[0]->productName(), L"Vantrel");
    EXPECT_EQ(identifications[1]->productName(), L"Host");
}

TEST(MXFTargetProcessor, EachCodingReadsBackAsItWasDescribed)
{
    // Each row gives a clip, its partition outline and the KAG size of the body partition. Codings
    // with a constant frame size can have their index ahead of the essence in the same partition,
    // shown as bi[5]; the ProRes and MPEG-2 rows get theirs only in the footer.
    const std::tuple<Clip, const char*, std::uint32_t> cases[] = {
        {{.coding = ClipCoding::ProRes, .frames = 5, .options = "-profile:v 1"}, "Hm b[5] Fmi RIP", 1},
        {{.coding = ClipCoding::VC3, .frames = 5}, "Hm bi[5] Fmi RIP", 512},
        {{.coding = ClipCoding::DV50, .frames = 5}, "Hm bi[5] Fmi RIP", 1},
        {{.coding = ClipCoding::MPEG2HD422, .frames = 5}, "Hm b[5] Fmi RIP", 1},
        {{.coding = ClipCoding::D10, .frames = 5, .soundTracks = 0}, "Hm bi[5] Fmi RIP", 512},
    };
    for (const auto& [clip, outline, kagSize] : cases) {
        Op1aTarget target(clip);
        // Names the coding in any failure message, since all rows run through the same checks.
        SCOPED_TRACE(static_cast<int>(clip.coding));
        const std::string path = target.write();

        expectPlayableMxf(path);
        EXPECT_TRUE(streamPackets(path, 0) == target.units[0]);
        const MxfLayout layout(path);
        EXPECT_EQ(layout.outline(), outline);
        // Partition 0 is the header, so 1 is the body partition that holds the essence.
        EXPECT_EQ(layout.partitions[1].pack.kagSize, kagSize);

        // Describes the written file from scratch and compares it with the description the writer
        // was given, so a property lost or altered on the way into the descriptors is noticed.
        const AssetInfo_ptr written = describeOp1a(path);
        const PictureTrackInfo &before = pictureOf(target), &after = *AssetInfoHandler::pictureTrack(*written, 0);
        EXPECT_EQ(written->m_duration, target.info->m_duration);
        EXPECT_EQ(written->m_startTimecode, target.info->m_startTimecode);
        EXPECT_EQ(after.m_pictureEssenceEncoding, before.m_pictureEssenceEncoding);
        EXPECT_EQ(signalOf(after), signalOf(before));
    }
}

TEST(MXFTargetProcessor, WritesUncompressedFramesAndAncillaryData)
{
    using Header = MXF::SDK::GenericContainer::QvxUncompressed::FrameHeader;
    // The first argument is the size of the whole frame, header included: Header::size plus 320 *
    // 240 * 2 = 153600 bytes of picture.
    const Header header{Header::size + 320 * 240 * 2, 320, 240, Header::ColorModel::Yuv, 8, 2};
    Op1aTarget target(proRes);
    pictureOf(target).m_pictureEssenceEncoding =
        PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_QVXUNCOMPRESSED_STANDARD;
    for (std::string& frame : target.units[0]) {
        // The resize must come before the header is written, because the fixed-size span needs at
        // least Header::size bytes behind it. Only those leading bytes are then overwritten; the
        // rest of the frame is arbitrary filling.
        frame.resize(header.frameSize);
        header.write(
            std::span<std::uint8_t, Header::size>(reinterpret_cast<std::uint8_t*>(frame.data()), Header::size));
    }
    // The data track takes the place of the first sound track, so its units go into the same slot,
    // 1. One two-byte unit is supplied for each of the five frames.
    target.info->m_tracks[1] = sampleDataTrack(9);
    target.units[1].assign(5, std::string(2, '\0'));

    const MxfLayout layout(target.write());
    // The argument counts the elements within an edit unit. The picture is at 2 and the data at 4,
    // after the remaining sound, even though the data track stands before that sound in the track
    // list.
    EXPECT_TRUE(layout.valuesAt(2) == target.units[0]);
    EXPECT_EQ(layout.valuesAt(4), target.units[1]);
    const AssetInfo_ptr written = describeOp1a(target.path());
    EXPECT_TRUE(PictureTrackInfoHandler::isQvxUncompressed(*AssetInfoHandler::pictureTrack(*written, 0)));
    EXPECT_EQ(AssetInfoHandler::dataTracksCount(*written), 1u);
}

TEST(MXFTargetProcessor, VC3ThatBreaksTheRulesIsWrittenUnvalidated)
{
    constexpr std::size_t depthByte = 0x21;
    Op1aTarget target({.coding = ClipCoding::VC3, .frames = 5});
    // Clears the top three bits of one header byte in every frame. The bytes must reach the file
    // exactly so: the first, validating attempt fails and the second goes ahead without
    // validation.
    for (std::string& frame : target.units[0])
        frame[depthByte] &= 0x1F;
    const LogCapture log;
    EXPECT_TRUE(MxfLayout(target.write()).valuesAt(2) == target.units[0]);
    EXPECT_TRUE(log.contains(Level::Warn, L"Setting the validation of bitstream to false and attempting again..."));
}

TEST(MXFTargetProcessor, IMFPicturesStandAloneAndAreValidated)
{
    Op1aTarget target({.coding = ClipCoding::ProRes,
                       .frames = 2,
                       .soundTracks = 0,
                       .options = "-s 1920x1080 -aspect 16:9 -profile:v 3 -color_primaries bt709 -color_trc bt709 "
                                  "-colorspace bt709 -color_range tv"});
    const std::string path = target.constrain(IMF_TRACK_FILE).write();
    expectPlayableMxf(path);
    const MxfLayout layout(path);
    EXPECT_EQ(layout.outline(), "Hm b[2] Fmi RIP");
    // The picture is element 0 here, where the ordinary ProRes files have it at 2, because an IMF
    // track file holds nothing beside its one essence.
    EXPECT_TRUE(layout.valuesAt(0) == target.units[0]);

    // A rate of 23 contradicts the 25 of the bitstream. Under the IMF constraint this has to fail,
    // whereas TheBitstreamDecidesTheEditRate shows an ordinary target recovering from such a
    // mismatch.
    pictureOf(target).m_editRate = 23;
    EXPECT_THROW(target.write(), Exceptions::BaseException);
}

TEST(MXFTargetProcessor, ThePictureLeadsAndSurplusSoundIsDrained)
{
    Op1aTarget target(proRes);
    // Tracks and units must be swapped together, since they are matched by index. Afterwards index
    // 0 is sound and index 1 the picture.
    std::swap(target.info->m_tracks[0], target.info->m_tracks[1]);
    std::swap(target.units[0], target.units[1]);
    // Nine sound units against five pictures leave four that must be read but not written.
    target.units[0].resize(9, target.units[0][0]);
    // Limiting the output to one sound track leaves the input at index 2 without a place in the
    // file.
    Op1aTarget::Processor& processor = target.constrainSound(1).create();

    target.harness().preload();
    const auto silenced = std::static_pointer_cast<ListSource>(processor.inputTrackSource(2));
    target.harness().step();
    // One of its five units is gone after one step, so an input that is not written is still
    // consumed in pace with the others.
    EXPECT_EQ(silenced->remaining(), 4u);
    const std::string path = target.run();

    EXPECT_EQ(mediaInfo(path, "General;%VideoCount% %AudioCount%"), "1 1");
    // The picture is stream 0 in the file although it was the second input track.
    EXPECT_TRUE(streamPackets(path, 0) == target.units[1]);
    EXPECT_TRUE(streamPackets(path, 1) == std::vector(target.units[0].begin(), target.units[0].begin() + 5));
    // Both the dropped track and the overlong one must be read to their end, so that no source is
    // left with units pending.
    EXPECT_TRUE(silenced->endOfStream() && processor.inputTrackSource(0)->endOfStream());
}

TEST(MXFTargetProcessor, PreChargePrecedesOriginAndTimecode)
{
    Op1aTarget target({.coding = ClipCoding::MPEG2HD422, .frames = 5});
    // 2/25 of a second is two frames of pre-charge at 25 per second. They are stored but precede
    // the point where playback starts, so 5 - 2 = 3 frames count towards the duration.
    pictureOf(target).m_framePreCharge = Rational64(2, 25);
    const MxfLayout layout(target.write());

    EXPECT_EQ(headerDuration(layout), Rational64(3, 25));
    for (const TimelineTrack* track : getAllEssenceTracks(layout.first<SourcePackage>()))
        EXPECT_EQ(track->origin(), 2);
    // The first stored frame lies two frames before 10:00:00:00, at 09:59:59:23. The timecode is
    // held as binary-coded decimal in the order frames, seconds, minutes, hours.
    EXPECT_EQ(layout.valuesAt(0).front().substr(41, 4), "\x23\x59\x59\x09");
}

TEST(MXFTargetProcessor, AnUploadHasItsFinalMetadataInTheFooterUnlessItIsClosed)
{
    const FtpServer server;
    Op1aTarget target(proRes);
    target.locate(server.url(L"open.mxf"));
    target.write();
    // An upload cannot be rewritten at its start, so the header stays open, in small letters, and
    // its duration stays at -1. The final values are in the footer's metadata.
    EXPECT_EQ(MxfLayout(server.file("open.mxf")).outline(), "hm b[5] Fmi RIP");
    EXPECT_EQ(headerDuration(MxfLayout(server.file("open.mxf"))), -1);

    // With this setting the expected duration is put in the header before the essence is sent: 5
    // frames at 25 per second.
    policyOf(target).setEncodeExpectedDuration(true);
    target.write();
    EXPECT_EQ(headerDuration(MxfLayout(server.file("open.mxf"))), Rational64(5, 25));

    // Replaces the policy with a fresh one, so that the duration found next comes from the cut
    // information and not from the setting above.
    policyOf(target);
    target.job.setCutInfo(Core::makeShared<InputMediaCut>());
    target.write();
    EXPECT_EQ(headerDuration(MxfLayout(server.file("open.mxf"))), Rational64(5, 25));

    const LogCapture log;
    target.locate(server.url(L"closed.mxf"));
    target.constrain(CLOSED_METADATA).write();
    expectPlayableMxf(server.file("closed.mxf"));
    const MxfLayout layout(server.file("closed.mxf"));
    // The footer carries no metadata here, because the header was complete from the beginning.
    // That requires the duration in advance, hence the warning about taking it from the input
    // asset.
    EXPECT_EQ(layout.outline(), "Hm B[5] Fi RIP");
    EXPECT_EQ(headerDuration(layout), Rational64(5, 25));
    EXPECT_TRUE(log.contains(Level::Warn, L"Using input asset duration as the value"));
}

TEST(MXFTargetProcessor, ANexioServerGetsClosedMetadataInItsRootFolder)
{
    const FtpServer server;
    Op1aTarget target(proRes);
    // The location has to be set before create(), as the device check judges the path the
    // processor was made with. The expected exceptions for bad locations come from
    // setTargetDeviceParameters().
    const auto aimAt = [&](const std::wstring& url) -> Op1aTarget::Processor& {
        target.locate(url);
        Op1aTarget::Processor& processor = target.create();
        processor.setTargetDeviceParameters({});
        return processor;
    };
    // The limit of 32 characters leaves out the extension: 32 letters plus .mxf are accepted
    // below, while one letter more is refused.
    const std::wstring longest(32, L'a');
    const std::string local = target.path();
    using Exceptions::OperationNotAllowed;
    EXPECT_THROW_MESSAGE(aimAt({local.begin(), local.end()}), OperationNotAllowed, L"Expecting an FTP path");
    EXPECT_THROW_MESSAGE(aimAt(server.url(L"in/a.mxf")), OperationNotAllowed, L"root folder. Received '/in/a.mxf'");
    EXPECT_THROW_MESSAGE(aimAt(server.url(longest + L"a.mxf")), OperationNotAllowed, L"exceeds 32 characters");
    // Value 7 is outside the enumeration and must be reported as such rather than treated as some
    // default device.
    EXPECT_THROW_MESSAGE(target.create().setTargetDeviceParameters({PresetsAndOverrides::DeviceType{7}}),
                         Exceptions::InvalidValue, L"Unknown enumeration entry '7'");

    const Op1aTarget::Processor& processor = aimAt(server.url(longest + L".mxf"));
    target.run();
    EXPECT_EQ(MxfLayout(server.file(std::string(32, 'a') + ".mxf")).outline(), "Hm B[5] Fi RIP");
    // The file is uploaded to the root folder, but the resulting asset names it under MXF/, so the
    // two paths differ on purpose.
    EXPECT_EQ(processor.resultingAsset().dynamicCast<FileBasedAsset>()->mediaFilePath(0),
              server.url(L"MXF/" + longest + L".mxf"));
}

TEST(MXFTargetProcessor, AFailedWriteOrUploadFailsTheJob)
{
    Op1aTarget target(proRes);
    // On Linux this device can be opened but fails each write as if the disk were full, so the
    // error arises while writing and not on opening.
    target.locate(L"/dev/full");
    EXPECT_THROW(target.write(), Exceptions::IOError);

    // The server turns the file down only at the end of the transfer, so success may not be
    // assumed once all the bytes have been sent.
    const FtpServer server(FtpServer::Fault::RefusesAtTheEnd);
    target.locate(server.url(L"refused.mxf"));
    EXPECT_THROW(target.write(), Exceptions::IOError);
}

TEST(MXFTargetProcessor, AnAbortStopsAtOnce)
{
    Op1aTarget target(proRes);
    Op1aTarget::Processor& processor = target.create();
    target.harness();
    // The abort arrives before anything was preloaded, so no iteration may run and the output must
    // stay empty.
    EXPECT_TRUE(processor.attemptToAbort());
    EXPECT_FALSE(processor.nextIteration());
    EXPECT_FALSE(processor.preloadControl()->isPreloaded());
    EXPECT_EQ(readFile(target.path()), "");
}

// The controller watches the count and may abort from its own thread while the processor writes.
TEST(MXFTargetProcessor, ItsCountAndAbortServeAnotherThread)
{
    Op1aTarget target(proRes);
    // 20 * 5 = 100 units, enough for the abort after 30 to fall well before the natural end.
    repeat(target, 20);
    Op1aTarget::Processor& processor = target.create();
    ProcessorHarness& harness = target.harness();

    std::atomic<bool> isWriting = true;
    // A plain bool is enough: only the watcher touches it while running, and the test reads it
    // after join(), which orders the two accesses.
    bool isSteady = true;
    std::thread watcher([&] {
        for (std::uint64_t seen = 0; isWriting;) {
            const std::uint64_t count = processor.processedEditUnitsCount();
            isSteady = isSteady && count >= seen;
            seen = count;
        }
    });
    while (processor.processedEditUnitsCount() < 30)
        ASSERT_TRUE(harness.step());
    // Joining at once means the abort call has returned before the count is read, so any later
    // change of the count would be a unit written after the abort.
    std::thread([&] { processor.attemptToAbort(); }).join();
    const std::uint64_t written = processor.processedEditUnitsCount();
    EXPECT_FALSE(harness.step());
    // Cleared only after the refused step, so the watcher also observes the count across the
    // abort.
    isWriting = false;
    watcher.join();

    EXPECT_TRUE(isSteady);
    EXPECT_EQ(processor.processedEditUnitsCount(), written);
    // Fewer than the 100 units available proves that the abort ended the writing and not the end
    // of the input.
    EXPECT_LT(written, 100u);
}

TEST(MXFTargetProcessor, TheFlushPeriodIsAnEditUnitAtLeastAndIsKept)
{
    Op1aTarget target({.coding = ClipCoding::ProRes, .frames = 5, .rate = "30000/1001"});
    // An edit unit at 30000/1001 lasts about 33.37 ms. A period of 33 is shorter than that, so it
    // is raised to the duration rounded up, 34.
    policyOf(target).setFlushPeriod(33);
    const LogCapture log;
    Processors::Op1a::TargetSink sink(target.asset, *target.info);
    EXPECT_TRUE(log.contains(Level::Warn, L"Setting FlushPeriod to the edit unit duration: 34."));

    sink.sink().write("x", 1);
    // The deadline makes a flush that never happens fail the test instead of hanging it, and the
    // steady clock keeps it unaffected by changes to the system time.
    const auto givingUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (readFile(target.path()).empty() && std::chrono::steady_clock::now() < givingUp)
        sink.flushIfDue();
    EXPECT_EQ(readFile(target.path()), "x");
}

TEST(MXFTargetProcessor, ReportsItsAssetAsAURLWhenAskedTo)
{
    // The processor is handed a raw pointer to this object, so it is declared before the target
    // and thereby destroyed after it.
    struct Callback : Processors::IMediaAssetCallback {
        void mediaAssetChanged(const FileBasedAsset& asset) override { path = asset.mediaFilePath(0); }
        std::wstring path;
    } callback;

    Op1aTarget target(proRes);
    const ScopedFeature uniform(Features::UNIFORM_MEDIA_LOCATORS);
    target.create().setMediaAssetCallback(&callback);
    target.harness().preload();
    EXPECT_EQ(callback.path, std::wstring(L"file://") + target.asset.mediaFilePath(0));

    target.locate(callback.path);
    EXPECT_TRUE(MxfLayout(target.write()).hasRIP);
}

TEST(MXFTargetProcessor, SettingsAndTogglesShowInTheFile)
{
    const ScopedSettings settings("<DisableEssenceParserValidation>true</DisableEssenceParserValidation>");
    const ScopedFeature byteCount(Features::SERIALIZE_VBE_BYTE_COUNT);
    const ScopedFeature noLastPartition(Features::OP1A_DO_NOT_SERIALIZE_LAST_INDEX_SEGMENT_BEFORE_FOOTER);
    Op1aTarget target(proRes);
    // 51 * 5 = 255 units, one full partition of 250 and a second with 5.
    repeat(target, 51);
    const LogCapture log(Level::Warn);
    const MxfLayout layout(target.constrain(REQUEST_CBE_WRAPPING).write());

    // With the feature on, the index for the last 5 units appears only in the footer. The ARD ZDF
    // test, also with 255 units, shows the additional partition that is otherwise written for it.
    EXPECT_EQ(layout.outline(), "Hm b[250] bi[5] Fmi RIP");
    EXPECT_EQ(layout.first<Identification>().productName(), L"Vantrel (novalidate)");
    const std::vector<MXF::SDK::IndexTables::IndexEntry> entries = layout.indexEntries();
    // Partition 2 holds the index of the first 250 units. The distance between entries 249 and 250
    // is the size of the last unit in that segment, which offsets within the segment alone could
    // not give.
    EXPECT_EQ(layout.partitions[2].segments.at(0).vbeByteCount, entries[250].streamOffset - entries[249].streamOffset);
    EXPECT_TRUE(log.contains(L"Cannot apply 'Request CBE Wrapping'"));
}

TEST(MXFTargetProcessor, TheBitstreamDecidesTheEditRate)
{
    Op1aTarget target(proRes);
    constexpr std::size_t frameRateByte = 21;
    constexpr char fiftyFrames = 6;
    // The description still says 25, so bitstream and description now disagree. The first attempt
    // fails on this, and the second lets the bitstream set the rate.
    for (std::string& frame : target.units[0])
        frame[frameRateByte] = fiftyFrames;
    target.info->m_sourceInfo.m_physicalSourceTimecodeTrack.reset();
    const LogCapture log;
    const std::string path = target.write();

    EXPECT_TRUE(log.contains(Level::Warn, L"Attempting again without explicitly setting edit rate..."));
    EXPECT_TRUE(log.contains(Level::Warn, L"EditRate from the input asset of '25/1' has been changed to '50/1'"));
    EXPECT_EQ(probe(path, "stream=r_frame_rate"), "50/1\n");
    EXPECT_TRUE(streamPackets(path, 0) == target.units[0]);
}

TEST(MXFTargetProcessor, APhysicalSourceAtAnotherRateIsWrittenUnasked)
{
    Op1aTarget target(proRes);
    // Ten hours at 24 frames per second: 10 * 3600 * 24 = 864000.
    const TimeCode tenOClock(24, 864'000, false);
    const auto timecodeTrack = std::make_shared<PhysicalSourceTimecodeTrackInfo>();
    timecodeTrack->m_editRate = 24;
    timecodeTrack->m_trackID = 100;
    timecodeTrack->m_timecode = target.info->m_startTimecode = tenOClock;
    target.info->m_sourceInfo.m_physicalSourceTimecodeTrack = timecodeTrack;
    target.info->m_sourceInfo.m_physicalSourceName = L"Tape 9";
    target.info->m_sourceInfo.m_physicalSourceDescriptor = SourceInfo::TapeDescriptor;
    const std::string path = target.write();

    expectPlayableMxf(path);
    EXPECT_EQ(probe(path, "stream_tags=reel_name"), "Tape 9\n");
    // The clock time is kept and the frame count is converted to the picture's rate: 10 * 3600 *
    // 25 = 900000.
    EXPECT_EQ(startTimecode(MxfLayout(path).first<MaterialPackage>()), TimeCode(25, 900'000, false));
}

TEST(MXFTargetProcessor, ARDZDFClosesEveryPartitionAndFlagsTheIndex)
{
    // Looks at the first index segment of the last partition, which is the footer in the layouts
    // checked here.
    const auto flags = [](const MxfLayout& layout) {
        const MXF::SDK::IndexTables::IndexTableSegment& segment = layout.partitions.back().segments.at(0);
        return std::tuple(segment.singleIndexLocation, segment.singleEssenceLocation, segment.forwardIndexDirection);
    };
    Op1aTarget target({.coding = ClipCoding::MPEG2HD422,
                       .frames = 5,
                       .soundTracks = 8,
                       .bits = 24,
                       .options = "-aspect 16:9 -color_trc bt709"});
    const MxfLayout brief(target.constrain(ARD_ZDF_HDF).write());
    EXPECT_EQ(brief.outline(), "Hm B[5] Fmi RIP");
    // The header metadata is padded to a fixed 2 MiB, 2097152 bytes.
    EXPECT_EQ(brief.partitions[0].pack.headerByteCount, 2u << 20);
    // One index segment and one essence partition make both single-location flags true. The
    // 255-unit file further down spreads both over several partitions, so there they turn false.
    EXPECT_EQ(flags(brief), std::tuple(true, true, false));

    // An upload cannot go back to close its partitions, and says so.
    const FtpServer server;
    const LogCapture log;
    target.locate(server.url(L"hdf.mxf"));
    target.write();
    EXPECT_EQ(MxfLayout(server.file("hdf.mxf")).outline(), "hm b[5] Fmi RIP");
    EXPECT_TRUE(log.contains(Level::Warn, L"the body partitions won't be closed as required by the specification."));

    // path() still gives the local file after the target was pointed at the server, so it serves
    // to switch back. The ARD ZDF constraint set earlier remains in force for all three writes.
    const std::string local = target.path();
    target.locate({local.begin(), local.end()});
    repeat(target, 51);
    const MxfLayout partitioned(target.write());
    EXPECT_EQ(partitioned.outline(), "Hm B[250] Bi[5] Bi Fmi RIP");
    EXPECT_EQ(flags(partitioned), std::tuple(false, false, false));
}

TEST(MXFTargetProcessor, IMFSoundIsOneLabelledClip)
{
    const ScopedFeature synthetic(Features::SYNTHETIC_MCA_GENERATION_FOR_NAB2019);
    Op1aTarget target({.coding = ClipCoding::ProRes, .frames = 5, .channels = 2, .bits = 24});
    // Drops the picture, after which units[0] is the sound.
    target.removeTrack(0);
    // Two channels of 24 bits take 6 bytes per sample, so 600 bytes are 100 samples. The other
    // four units hold 48000 / 25 = 1920 samples each, giving 4 * 1920 + 100 = 7780 in all.
    target.units[0].back().resize(600);
    target.constrain(IMF_TRACK_FILE);
    target.info->m_materialName = L"Title";
    // The two refusals come in sequence: the missing identifier hides the complaint about the
    // physical source packages, so each is put right before the next write.
    target.info->m_sourceInfo.m_physicalSourceID.reset();
    EXPECT_THROW_MESSAGE(target.write(), Exceptions::OperationNotAllowed, L"Physical Source information is required");
    target.info->m_sourceInfo.m_physicalSourceID = givenUID;
    EXPECT_THROW_MESSAGE(target.write(), Exceptions::OperationNotAllowed, L"shall reference '2' PhysicalSourceMob");
    AssetInfoHandler::populatePhysicalSource(*target.info);
    const std::string path = target.write();

    expectPlayableMxf(path);
    const MxfLayout layout(path);
    // All the sound is a single element in its own partition, b[1], with the index in a partition
    // before it and none in the footer.
    EXPECT_EQ(layout.outline(), "Hm bi b[1] Fm RIP");
    EXPECT_EQ(streamBytes(path, 0).size(), (4 * 1920 + 100) * 6u);
    // The duration is counted in samples, not in frames, so the short last unit is represented
    // exactly.
    EXPECT_EQ(layout.first<FileDescriptor>().containerDuration(), 4 * 1920 + 100);
    EXPECT_EQ(layout.first<Preface>().primaryPackage(), &layout.first<SourcePackage>());
    EXPECT_EQ((*layout.first<SourcePackage>().packageUID())[10], 0x0F);

    const std::vector<AudioChannelLabelSubDescriptor*> channels =
        layout.partitions[0].metadata->sets<AudioChannelLabelSubDescriptor>();
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0]->mcaTagSymbol(), L"chLt");
    EXPECT_EQ(channels[1]->mcaTagSymbol(), L"chRt");
    // The identifier repeats the first 15 bytes of the second half of givenUID and ends in 02 for
    // the second channel.
    EXPECT_EQ(channels[1]->mcaLinkID(), MXF::SDK::Types::UUID(L"000102030405060708090a0b0c0d0e02"));
    EXPECT_EQ(layout.first<SoundfieldGroupLabelSubDescriptor>().mcaTitle(), L"Title");
}

TEST(MXFTargetProcessor, RDD9SystemItemsNameTheFilePackage)
{
    const Clip clip{.coding = ClipCoding::MPEG2HD422, .frames = 5, .options = "-aspect 16:9"};
    for (const auto& [containerTemplate, hours] : {std::pair{SMPTE_RDD9, '\x10'}, {SONY_XDCAM, '\x01'}}) {
        Op1aTarget target(clip);
        // 90000 frames at 25 per second are one hour. The two templates differ in what the system
        // item then shows: SONY_XDCAM follows this start with hour 01, while SMPTE_RDD9 shows hour
        // 10.
        target.info->m_startTimecode = TimeCode(25, 90'000, false);
        target.constrain(containerTemplate).constrainFilePackageUID(givenUID);
        (*target.info->m_materialID)[13] = 0xAB;
        // Only SONY_XDCAM objects to the 0xAB in the material package's UMID. Removing the
        // identifier altogether lets the write succeed.
        if (containerTemplate == SONY_XDCAM) {
            EXPECT_THROW_MESSAGE(target.write<PermissiveOp1aTarget>(), Exceptions::InvalidLabel,
                                 L"RDD9 file, but received 0xab");
            target.info->m_materialID.reset();
        }
        const std::string path = target.write<PermissiveOp1aTarget>();

        EXPECT_EQ(probe(path, "stream_tags=file_package_umid"),
                  "0x060A2B340101010501010D2013000000000102030405060708090A0B0C0D0E0F\n");
        const MxfLayout layout(path);
        // A tag byte, a two-byte length of 32 and then the UMID itself. The prefix is built from a
        // list of characters because a string literal would end at its zero byte.
        const std::string item = std::string{'\x83', 0, 32}.append(givenUID.bytes().begin(), givenUID.bytes().end());
        EXPECT_EQ(layout.valuesAt(1), std::vector(5, item));
        // The fifth frame has frame number 4, with seconds and minutes at zero, in the same
        // frames-first order as in the pre-charge test.
        EXPECT_EQ(layout.valuesAt(0).back().substr(41, 4), (std::string{4, 0, 0, hours}));
    }
}

TEST(MXFTargetProcessor, AGivenFilePackageUIDMustBeABasicUMID)
{
    // The index counts from 0 while the messages count from 1, so index 1 is reported as byte No.
    // 2. Byte 11 holds two fields: 0x52 fails on its upper half, 5, and 0x24 on its lower half, 4.
    // A null message marks a value that must be accepted.
    const std::tuple<std::size_t, std::uint8_t, const wchar_t*> cases[] = {
        {1, 0x0B, L"byte No. 2 is 0x0b and needs to be 0x0a according"},
        {9, 0x00, L"byte No. 10 is 0x00 and needs to be 0x01 according"},
        {10, 0x00, L"byte No. 11 is 0x00 which is not"},
        {10, 0x0E, L"byte No. 11 is 0x0e which is not"},
        {10, 0x04, nullptr},
        {11, 0x52, L"value of 5 for the material number"},
        {11, 0x24, L"value of 4 for the instance number"},
        {11, 0x2F, nullptr},
        {11, 0x43, nullptr},
        {12, 0x33, L"Unexpected value of 0x33 for the length field"},
        {15, 0x01, L"IMF Track File, but received 0x000001 instead."},
    };
    const LogCapture log;
    for (const auto& [index, value, message] : cases) {
        // Each row changes one byte of a valid UMID, so a refusal can be due only to that byte.
        UMID32 uid = givenUID;
        uid[index] = value;
        if (message)
            EXPECT_THROW_MESSAGE(Processors::Op1a::checkTopLevelFilePackageUID(uid, true), Exceptions::InvalidLabel,
                                 message);
        else
            EXPECT_NO_THROW(Processors::Op1a::checkTopLevelFilePackageUID(uid, true));
    }
    // The count covers the whole table, accepted rows included, so exactly one row may lead to a
    // warning.
    EXPECT_EQ(log.lines(Level::Warn).size(), 1u);
}

TEST(MXFTargetProcessor, RefusesWhatItCannotWrite)
{
    using T = Op1aTarget;
    const auto encoding = Kiv::Basic::wstringToEnum<PictureTrackInfo::PictureEssenceEncoding>;
    // Removes the picture, then cuts or extends the tracks and their units to the same number so
    // that they still match. The base clip has two sound tracks, so element 0 exists after the
    // removal even when 0 tracks are asked for.
    const auto soundOnly = [](T& t, std::size_t tracks) -> T& {
        t.removeTrack(0);
        t.info->m_tracks.resize(tracks, t.info->m_tracks[0]);
        t.units.resize(tracks, t.units[0]);
        return t;
    };
    // Supplies the multi-channel metadata first, since without it the job is refused for that
    // reason and the check on sampling rate or sample size is not reached.
    const auto imfSound = [&](T& t) -> SoundTrackInfo& {
        t.info->m_multiChannelAudioInfo = std::make_shared<MultiChannelAudioInfo>();
        return soundOf(soundOnly(t, 1).constrain(IMF_TRACK_FILE));
    };
    // Pairs a part of the expected message with the single change that should cause it. A case
    // needing sound only or a certain constraint sets that up itself, so that the named check is
    // the one that fails. The overlong duration is 2^31 edit units at 25 per second, one more than
    // a signed 32-bit integer can hold.
    const std::pair<const wchar_t*, std::function<void(T&)>> cases[] = {
        {L"the target names 2 media files", [](T& t) { t.asset.pushBackMediaFilePath(L"/other.mxf"); }},
        {L"only be used to create Op1a", [](T& t) { t.asset.assetKind(AssetKind::IMF_MEDIA_ASSET); }},
        {L"start timecode must be defined", [](T& t) { t.info->m_startTimecode = {}; }},
        {L"The target's files name the product that made them, and the job gives none",
         [](T& t) {
             // Carries over only the kind and the path, so the asset is complete except for the
             // product information.
             FileBasedAsset anonymous;
             anonymous.assetKind(t.asset.assetKind());
             anonymous.pushBackMediaFilePath(t.asset.mediaFilePath(0));
             t.asset = anonymous;
         }},
        {L"without tracks", [&](T& t) { soundOnly(t, 0); }},
        {L"more than 1 picture track", [](T& t) { t.info->m_tracks[1] = t.info->m_tracks[0]; }},
        {L"more than 64 sound channels", [&](T& t) { soundOnly(t, 65); }},
        {L"At least one input track source", [&](T& t) { soundOnly(t, 2).constrainSound(0); }},
        {L"Frame precharge was not set", [](T& t) { pictureOf(t).m_framePreCharge.reset(); }},
        {L"The input's picture track ended before its first edit unit", [](T& t) { t.units[0].clear(); }},
        {L"non-Data track", [](T& t) { soundOf(t).m_trackType = TrackInfo::ASSETINFO_TRACKTYPE_DATA; }},
        {L"is not known / not implemented",
         [](T& t) { soundOf(t).m_trackType = TrackInfo::ASSETINFO_TRACKTYPE_TIMECODE; }},
        {L"picture essence family: AVC-Intra 100.",
         [&](T& t) { pictureOf(t).m_pictureEssenceEncoding = encoding(L"AVC-Intra 100"); }},
        {L"for provided MPEG2 bitstream",
         [&](T& t) { pictureOf(t).m_pictureEssenceEncoding = encoding(L"MPEG-2 Main Profile H14 Long-GOP"); }},
        {L"duration needs to be known upfront", [](T& t) { t.constrain(CLOSED_METADATA).info->m_duration = -1; }},
        {L"Type size exceeded",
         [](T& t) { t.constrain(CLOSED_METADATA).info->m_duration = Rational64(1LL << 31, 25); }},

        {L"requires the usage of XDCAM compatible media", [](T& t) { t.constrain(SONY_XDCAM); }},
        {L"Sony XAVC", [](T& t) { t.constrain(SONY_XAVC); }},
        {L"IMF Track File", [](T& t) { t.constrain(CLOSED_METADATA).constrain(IMF_TRACK_FILE); }},
        {L"Only one TargetAudioChannelStructure", [](T& t) { t.constrainSound(1).constrainSound(1); }},
        {L"exceeds maximum number of channels", [](T& t) { t.constrainSound(1u << 16, 1u << 16); }},
        {L"Preset channels per track don't match", [](T& t) { t.constrainSound(1, 2); }},
        {L"Only one SingleItemMXFCustomizer",
         [](T& t) { t.constrainFilePackageUID(givenUID).constrainFilePackageUID(givenUID); }},
        {L"Invalid UMID label", [](T& t) { t.constrainFilePackageUID({}); }},

        {L"either XDCAM-HD or AVC media", [](T& t) { t.constrain(ARD_ZDF_HDF); }},
        {L"either DV or D-10 media", [](T& t) { t.constrain(ARD_ZDF_SDF); }},
        {L"exactly 8 or 16 channels", [&](T& t) { soundOnly(t, 8).constrain(ARD_ZDF_HDF).constrainSound(4); }},
        {L"exactly 8 channels", [&](T& t) { soundOnly(t, 16).constrain(ARD_ZDF_SDF); }},
        {L"ARD ZDF SDF specification requires 16bit PCM audio", [&](T& t) { soundOnly(t, 8).constrain(ARD_ZDF_SDF); }},
        {L"ARD ZDF HDF specification requires 48 kHz audio.",
         [&](T& t) { soundOf(soundOnly(t, 8).constrain(ARD_ZDF_HDF)).m_audioSamplingRate = 44100; }},
        {L"ARD ZDF HDF specification requires single channel audio.",
         [&](T& t) { soundOf(soundOnly(t, 1).constrain(ARD_ZDF_HDF)).m_channelsCount = 8; }},

        {L"only one essence track can be wrapped", [](T& t) { t.constrain(IMF_TRACK_FILE); }},
        {L"Multi Channel Audio metadata", [&](T& t) { soundOnly(t, 1).constrain(IMF_TRACK_FILE); }},
        {L"only 48KHz or 96 KHz", [&](T& t) { imfSound(t).m_audioSamplingRate = 44100; }},
        {L"only 24-bit PCM", [&](T& t) { imfSound(t).m_quantizationBits = 16; }},
    };

    Op1aTarget target(proRes);
    // Kept as the untouched original: the loop puts a clone in target.info before the first case
    // changes anything.
    const AssetInfo_const_ptr info = target.info;
    const auto units = target.units;
    const FileBasedAsset asset = target.asset;
    for (const auto& [message, spoil] : cases) {
        // Restores description, units and asset for every case, and the constraints are emptied
        // next. Without this, one case's damage would make later ones fail with the wrong message.
        std::tie(target.info, target.units, target.asset) = std::tuple(info->clone(), units, asset);
        target.constraints.clear();
        spoil(target);
        EXPECT_THROW_MESSAGE(target.write(), Exceptions::BaseException, message);
    }
}

} // namespace
