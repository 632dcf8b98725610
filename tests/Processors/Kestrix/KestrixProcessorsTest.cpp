/*
 * Runs each processor alone in a ProcessorHarness and compares the units, track info and
 * exceptions that come out with what the input calls for. Track infos and coded packets come from
 * OP1a clips, while the encoders, filters and converters are fed flat pictures of a single byte
 * value. For decoders, encoders and converters a test first asks the factory for capabilities and
 * then passes one of the answers to createTransformProcessor, so the two calls must agree; the GOP
 * closer is constructed directly. Tests that only need the result call process, and those that
 * must act midway feed, step, refresh or abort before they run to the end.
 */
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Model/CompoundTrackInfo.h"
#include "Processors/Kestrix/KXUncompressedProcessor.h"
#include "Processors/Kestrix/ZuvoKXAudioEncoder.h"
#include "Processors/Kestrix/ZuvoKXDecoder.h"
#include "Processors/Kestrix/ZuvoKXEncoder.h"
#include "Processors/Kestrix/ZuvoKXGOPCloser.h"
#include "Utilities/Media/AVCIntraUtils.h"
#include "platform/Machine/Cpus.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/Op1aTarget.h"
#include "tests/Support/ProcessorHarness.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/Threads.h"
#include "tests/platform/Codecs/Harness.h"
#include "tests/platform/Codecs/Tones.h"

#include <Vantrel/EncodingFormatInterpreter.h>
#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>

#include <gmock/gmock.h>

// The Kestrix processors with the codecs, each on its own in the harness of a chain.

namespace Vantrel::Processors {
namespace {

using namespace Exceptions;
using namespace TestSupport;
using Handler = PictureTrackInfoHandler;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
namespace Features = Utilities::Features;

// Takes the picture part of the compound track at index 0 if there is one, otherwise the plain
// picture track at that index. The reference points into what the two local pointers hold, so both
// must stay in scope until withPreCharge has been called.
PictureTrackInfo_ptr pictureTrackOf(const std::string& path, long long preCharge = 0)
{
    const AssetInfo_ptr asset = describeOp1a(path);
    const CompoundTrackInfo_ptr compound = AssetInfoHandler::compoundTrack(*asset, 0);
    const PictureTrackInfo& track = compound ? *compound->m_pictureInfo : *AssetInfoHandler::pictureTrack(*asset, 0);
    return std::dynamic_pointer_cast<PictureTrackInfo>(withPreCharge(track, preCharge));
}

// One unit for each packet, in the order in which streamPackets gives them. Tests rely on that
// order when they cut the list at a GOP or drop its first picture.
Units unitsOf(const std::string& path)
{
    Units units;
    for (const std::string& packet : streamPackets(path, 0))
        units.emplace_back(packet.begin(), packet.end());
    return units;
}

PictureTrackInfo_ptr targetOf(const wchar_t* label, const PictureTrackInfo& source)
{
    return ChainProcessing::EncodingFormatInterpreter::computeTargetPictureTrackInfo(source, label);
}

/// Each unit in three slices of about equal size, as a reader that crosses buffers gives them.
std::vector<DataIO::ElementUnit> inThreeSlices(const Units& units)
{
    std::vector<DataIO::ElementUnit> split;
    for (const Bytes& unit : units) {
        DataIO::Chain chain;
        // Rounding up keeps the count at three or fewer: 10 bytes give pieces of 4, 4 and 2, while
        // a plain 10 / 3 would give 3, 3, 3 and a fourth piece of 1.
        for (const Bytes& piece : splitEvery((unit.size() + 2) / 3, unit))
            chain.push_back(DataIO::Slice::copyOf(piece));
        split.emplace_back(std::move(chain));
    }
    return split;
}

// Holds one silent clip of 24 frames as track info and as coded units. Each test makes its own
// decoders from these, since a decoder that has run to its end is not used again.
class KestrixDecoding : public LibraryTest {
protected:
    // Takes the first target that the factory offers for the source, so that the outputs of two
    // decoders are in the same format and can be compared byte by byte. The name becomes the
    // prefix of objectName, as in V1_ZuvoKXDecoder.
    Processor_ptr decoder(const PictureTrackInfo_ptr& source, const wchar_t* name = L"V1") const
    {
        const auto targets = ZuvoKXDecoderFactory().targetCapabilities(*source, nullptr);
        EXPECT_THAT(targets, testing::Not(IsEmpty()));
        return ZuvoKXDecoderFactory().createTransformProcessor(emptySession(), name, {}, source, targets.front());
    }

    // Must stay the first member: source and units are initialised from it, and members are
    // initialised in the order of their declaration.
    const std::string clip = op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 24, .soundTracks = 0});
    const PictureTrackInfo_ptr source = pictureTrackOf(clip);
    const Units units = unitsOf(clip);
};

TEST_F(KestrixDecoding, GivesEveryPictureOnceWhetherAUnitComesWholeOrInSlices)
{
    const Processor_ptr whole = decoder(source);
    EXPECT_STREQ(whole->objectName(), L"V1_ZuvoKXDecoder");
    EXPECT_EQ(dynamic_cast<ZuvoKXDecoder&>(*whole).trackInfo()->m_boundedEditUnitSize, 0u);
    const Units pictures = ProcessorHarness(*whole).process(units);
    // Stops the test on a wrong count, because Each in the next check would also accept an empty
    // list.
    ASSERT_THAT(pictures, SizeIs(units.size()));
    EXPECT_THAT(pictures,
                Each(SizeIs(Handler::uncompressedBufferSize(*std::dynamic_pointer_cast<const PictureTrackInfo>(
                    dynamic_cast<ZuvoKXDecoder&>(*whole).trackInfo())))));

    // A second decoder gets the same bytes with every unit cut up. Its pictures must equal those
    // of the first, so a start code or header that falls across two slices must not change the
    // result.
    const Processor_ptr sliced = decoder(source);
    ProcessorHarness harness(*sliced);
    for (DataIO::ElementUnit& unit : inThreeSlices(units))
        harness.feed(std::move(unit));
    harness.run();
    EXPECT_EQ(harness.output().units(), pictures);
}

// The reference is a fresh decoder that sees only the second GOP. The other decoder first takes
// part of the first GOP, is refreshed with a pre-charge of 2, and must then give the same pictures
// without the first two, which count as pre-charge.
TEST_F(KestrixDecoding, ARefreshDropsWhatTheDriverHeldAndCountsFromTheNewPreCharge)
{
    // Where the second GOP begins in coded order: I P B B P B B P B B, then its I picture.
    const Units secondGop(units.begin() + 10, units.end());
    const Processor_ptr fresh = decoder(source);
    const Units expected = ProcessorHarness(*fresh).process(secondGop);

    const Processor_ptr refreshed = decoder(source);
    ProcessorHarness harness(*refreshed);
    // Five units stop in the middle of the first GOP, so the decoder may still hold pictures when
    // the refresh comes. The final comparison covers the whole output, so a picture left over from
    // here would make it fail.
    harness.feed(Units(units.begin(), units.begin() + 5)).drain();
    harness.refresh(withPreCharge(*source, 2));
    harness.feed(secondGop).run();
    EXPECT_EQ(harness.output().units(), Units(expected.begin() + 2, expected.end()));
}

// The wrong side means a decoder asked about an uncompressed source or target, or an encoder asked
// about an uncompressed target. The answer must be an empty list and not an exception, because the
// caller learns from it that the factory does not apply.
TEST_F(KestrixDecoding, FactoriesOfferNothingForTheWrongSide)
{
    const auto uncompressed = ZuvoKXDecoderFactory().targetCapabilities(*source, nullptr).front();
    EXPECT_THAT(ZuvoKXDecoderFactory().targetCapabilities(*uncompressed, nullptr), IsEmpty());
    EXPECT_THAT(ZuvoKXDecoderFactory().sourceCapabilities(*source), IsEmpty());
    EXPECT_THAT(ZuvoKXEncoderFactory().sourceCapabilities(*uncompressed), IsEmpty());
    EXPECT_THAT(ZuvoKXEncoderFactory().targetCapabilities(*uncompressed, source.get()), IsEmpty());
    {
        // The same question had an answer at the start of the test, so the empty list here is due
        // to the toggle alone. The braces end its scope before the filter and converter are asked.
        const ScopedFeature pellionCodesMpeg2(Features::KX_MPEG2, false);
        EXPECT_THAT(ZuvoKXDecoderFactory().targetCapabilities(*source, nullptr), IsEmpty());
    }
    EXPECT_THAT(ZuvoKXFilterProcessorFactory().targetCapabilities(*source, nullptr), IsEmpty());
    EXPECT_THAT(ZuvoKXColorModelConverterFactory().targetCapabilities(*source, nullptr), IsEmpty());
}

// The clip is needed only for its track info, from which targetOf derives each target. None of its
// packets are encoded.
class KestrixEncoding : public LibraryTest {
protected:
    // Works backwards from the target: the factory names the uncompressed sources it can encode
    // into it, and the first becomes the encoder's input. The factory needs the label before it is
    // asked, and it should be the label from which the target was computed. The cast gives tests
    // the encoder's own calls, such as pullInput and attemptToAbort.
    std::shared_ptr<ZuvoKXEncoder> encoder(const wchar_t* label, const PictureTrackInfo_ptr& target) const
    {
        ZuvoKXEncoderFactory factory;
        factory.setTargetLabel(label);
        const auto sources = factory.sourceCapabilities(*target);
        EXPECT_THAT(sources, testing::Not(IsEmpty()));
        return std::dynamic_pointer_cast<ZuvoKXEncoder>(
            factory.createTransformProcessor(emptySession(), L"V2", {}, sources.front(), target));
    }

    const PictureTrackInfo_ptr hd =
        pictureTrackOf(op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 2, .soundTracks = 0}));
};

TEST_F(KestrixEncoding, TheRP2027ToggleDecidesWhoEncodesAVCIntra)
{
    const wchar_t* label = L"AVC-Intra 100 - 1080i/25";
    const PictureTrackInfo_ptr target = targetOf(label, *hd);
    ZuvoKXEncoderFactory factory;
    factory.setTargetLabel(label);
    // Asks with the toggle in its default state first, so that the empty answer further down can
    // only come from switching it off.
    EXPECT_THAT(factory.sourceCapabilities(*target), testing::Not(IsEmpty()));
    const ScopedFeature pellionCodesIt(Features::KX_AVC_RP2027, false);
    EXPECT_THAT(factory.sourceCapabilities(*target), IsEmpty());
    // The toggle is still off here, as it lasts until the end of the test. A long-GOP target must
    // not be affected by it, and the factory needs the new label before it is asked about that
    // target.
    const wchar_t* longGop = L"XAVC-Long 50 - 1080i/25";
    factory.setTargetLabel(longGop);
    EXPECT_THAT(factory.sourceCapabilities(*targetOf(longGop, *hd)), testing::Not(IsEmpty()));
}

TEST_F(KestrixEncoding, RefusesUnitsWithAPositionOffset)
{
    const wchar_t* label = L"XDCAM-HD 50 - 1080i/25";
    const std::shared_ptr<ZuvoKXEncoder> processor = encoder(label, targetOf(label, *hd));
    EXPECT_STREQ(processor->objectName(), L"V2_ZuvoKXEncoder");
    // The picture size has to come from the encoder's input track, which is uncompressed, since hd
    // describes coded material.
    const auto picture = std::dynamic_pointer_cast<const PictureTrackInfo>(processor->pullInput().trackInfo(0));
    const Bytes black(Handler::uncompressedBufferSize(*picture), 0x80);

    ProcessorHarness plain(*processor);
    EXPECT_THAT(plain.process({black, black}), SizeIs(2));

    // A new encoder, because the first has already run to its end. The first run shows that the
    // same picture is accepted without an offset, which leaves the offset as the only cause of the
    // failure.
    const std::shared_ptr<ZuvoKXEncoder> refusing = encoder(label, targetOf(label, *hd));
    ProcessorHarness offset(*refusing);
    // Feeding the unit must succeed; the refusal is expected only from the run, when the encoder
    // reads the unit.
    offset.feed(unitOf(black, {Rational64(1, 2)}));
    EXPECT_THROW_MESSAGE(offset.run(), NotImplemented, L"posTableOffset not supported by ZuvoKXEncoder.");
}

TEST_F(KestrixEncoding, AnAbortEndsTheStreamWithoutWaitingForTheDriver)
{
    const wchar_t* label = L"XDCAM-HD 50 - 1080i/25";
    const std::shared_ptr<ZuvoKXEncoder> processor = encoder(label, targetOf(label, *hd));
    const auto picture = std::dynamic_pointer_cast<const PictureTrackInfo>(processor->pullInput().trackInfo(0));
    ProcessorHarness harness(*processor);
    // A single step lets the encoder read one of the two pictures, so the abort finds one in the
    // driver and one still waiting at the input.
    harness.feed(Units(2, Bytes(Handler::uncompressedBufferSize(*picture), 0x80))).step();
    processor->attemptToAbort();
    harness.run();
    // An abort must still close the output, or whatever reads from it would wait for more units.
    EXPECT_TRUE(harness.output().closed());
    // The one picture in the driver may still come out, but nothing more is read.
    EXPECT_LE(harness.output().units().size(), 1u);
}

// What an AVC-Intra normaliser queues until its output is connected is short, and the chain can pause this thread
// only between iterations; the many pictures that the threads of the encoder hold must not leave in one.
TEST_F(KestrixEncoding, HandsOnAtMostOnePictureAnIterationAlsoAtTheEnd)
{
    const wchar_t* label = L"AVC-Intra 100 - 1080i/25";
    const std::shared_ptr<ZuvoKXEncoder> processor = encoder(label, targetOf(label, *hd));
    const auto picture = std::dynamic_pointer_cast<const PictureTrackInfo>(processor->pullInput().trackInfo(0));
    constexpr std::size_t pictures = 12;
    ProcessorHarness harness(*processor);
    // The input is ended before the first step, so the pictures that the encoder still holds at
    // the end also leave during counted iterations.
    harness.feed(Units(pictures, Bytes(Handler::uncompressedBufferSize(*picture), 0x80))).endInput();
    std::size_t before = 0;
    while (harness.step()) {
        EXPECT_LE(harness.output().units().size() - before, 1u);
        // Remembers the total after this iteration, so that the next difference is what one
        // iteration alone handed on.
        before = harness.output().units().size();
    }
    // The step that returned false ended the loop before its body could run, so what that last
    // iteration handed on is checked here.
    EXPECT_LE(harness.output().units().size() - before, 1u);
    // Holding pictures back must not lose any: all 12 have to arrive, one by one.
    EXPECT_EQ(harness.output().units().size(), pictures);
    EXPECT_TRUE(harness.output().closed());
}

// Each lane holds a coder of its own and the pictures in its hands: in the profiles that count a queue's pictures, a
// chain's encoder whose lanes code alike takes no more lanes than a queue holds pictures. VC-3's pictures go to any
// free lane, and more pictures than CPUs come faster than a lane codes one, so every lane that may start does; the
// lanes stay until the encoder goes.
TEST_F(KestrixEncoding, TakesNoMoreLanesThanTheMemoryProfileLetsAQueueHoldPictures)
{
    const wchar_t* label = L"QvxHD HQ - 1080i/25";
    const std::uint32_t cpus = Machine::usableCpuCount();
    // The limit is the smaller of the CPU count and the profile's figure. With 4 CPUs both
    // profiles expect at most 4 lanes; with 32 they expect at most 8 and 12.
    const struct {
        ChainProcessing::MemoryProfileMode profile;
        std::uint32_t lanes;
    } cases[] = {
        {ChainProcessing::MEMORY_PROFILE_MINIMAL, std::min(cpus, 8u)},
        {ChainProcessing::MEMORY_PROFILE_REDUCED, std::min(cpus, 12u)},
    };
    for (const auto& [profile, lanes] : cases) {
        SCOPED_TRACE(testing::Message() << "profile " << profile << ", " << cpus << " CPUs");
        const std::shared_ptr<ZuvoKXEncoder> processor = encoder(label, targetOf(label, *hd));
        // Set before the first picture goes in, since the lanes start while pictures are being
        // encoded.
        processor->setMemoryProfileMode(profile);
        const auto picture = std::dynamic_pointer_cast<const PictureTrackInfo>(processor->pullInput().trackInfo(0));
        const Units pictures(cpus + 1, Bytes(Handler::uncompressedBufferSize(*picture), 0x80));
        EXPECT_THAT(ProcessorHarness(*processor).process(pictures), SizeIs(pictures.size()));
        // The encoder is still held here, so its threads can be counted although the harness is
        // gone. It goes at the end of the loop body, before the next profile makes lanes of its
        // own.
        EXPECT_LE(TestSupport::threadsNamed("vt-pic-encode"), lanes);
    }
}

TEST_F(KestrixEncoding, AnXAVC4KTargetGetsTheBoundsOfItsProfile)
{
    const wchar_t* label = L"XAVC-Intra 300-CBG - UHDTV1/25";
    // Works on a clone, as the shared hd must keep the sizes of the clip.
    PictureTrackInfo_ptr uhd = hd->clone();
    uhd->m_storedWidth = uhd->m_sampledWidth = uhd->m_displayWidth = 3840;
    const PictureTrackInfo_ptr target = targetOf(label, *uhd);
    const auto made = std::dynamic_pointer_cast<const PictureTrackInfo>(encoder(label, target)->trackInfo());
    // The expected bounds are computed from the track info that the encoder reports, with the
    // label of the target, so the test checks that the encoder applied these rules to its own
    // output.
    EXPECT_EQ(made->m_boundedEditUnitSize, Utilities::AVCIntraUtils::computeBoundedEditUnitSize(*made, label));
    // The equality above would also hold if both sides were 0, which would mean no bound at all.
    EXPECT_GT(made->m_boundedEditUnitSize, 0u);
    EXPECT_EQ(made->m_maxBitRate, Utilities::AVCIntraUtils::xavc4KIntraProfileMaxBitRate(made->m_editRate, label));
}

TEST_F(KestrixEncoding, CodesTheFamiliesThatNoTargetWritesYet)
{
    // The coded bytes have no container around them, so each case names the demuxer for ffprobe.
    // The H.264 profile tells the two AVC families apart: High 4:2:2 Intra for the one, High 4:2:2
    // for the other.
    const struct {
        const wchar_t* label;
        const char* demuxer;
        const char* stream;
        const char* scan; ///< Interlaced, top field first; ffprobe's stream field order needs timing SEI.
    } cases[] = {
        {L"AVC-Intra 100 - 1080i/25", "-f h264", "h264,High 4:2:2 Intra\n", "1,1\n"},
        {L"XAVC-Long 50 - 1080i/25", "-f h264", "h264,High 4:2:2\n", "1,1\n"},
        {L"J2K HD - 1080p/25", "-f j2k_pipe", "jpeg2000,0\n", "0,0\n"},
    };
    for (const auto& [label, demuxer, stream, scan] : cases) {
        SCOPED_TRACE(testing::Message() << label);
        const std::shared_ptr<ZuvoKXEncoder> processor = encoder(label, targetOf(label, *hd));
        const auto picture = std::dynamic_pointer_cast<const PictureTrackInfo>(processor->pullInput().trackInfo(0));
        Units pictures;
        // Three flat pictures of different levels, so that the coder gets a change from one
        // picture to the next.
        for (std::uint8_t level : {64, 128, 192})
            pictures.emplace_back(Handler::uncompressedBufferSize(*picture), level);
        const Bytes bytes = joined(ProcessorHarness(*processor).process(pictures));
        const std::string coded(bytes.begin(), bytes.end());
        EXPECT_EQ(CodecHarness::probe(demuxer, coded, "stream=codec_name,profile"), stream);
        // ffprobe prints one line for each frame, so three pictures must give the scan text three
        // times, such as 1,1 on three lines. This also proves that no picture was lost or added.
        EXPECT_EQ(CodecHarness::probe(demuxer, coded, "frame=interlaced_frame,top_field_first"),
                  std::string(scan) + scan + scan);
    }
}

using KestrixSoundEncoding = LibraryTest;

// An AAC encoder puts priming samples before the real sound. The first frame must carry that lead
// as a negative offset in seconds, and the frame after it an offset of zero.
TEST_F(KestrixSoundEncoding, TheFirstAACFrameCarriesThePrimingAsANegativeOffset)
{
    SoundTrackInfo_ptr pcm = sampleSoundTrack(1, 2);
    // Sample size, sampling rate and wave data describe the same sound three times over and have
    // to agree: two channels of 16 bits at 48 kHz.
    pcm->m_quantizationBits = 16;
    pcm->m_sampleRate = pcm->m_audioSamplingRate = 48'000;
    pcm->m_waveData = SoundTrackInfoHandler::constructWaveData(48'000, 2, 16);
    const wchar_t* label = L"MPEG-4 AAC LC - 48000/16@256kbps";
    const SoundTrackInfo_ptr target =
        ChainProcessing::EncodingFormatInterpreter::computeTargetSoundTrackInfo(*pcm, label);

    ZuvoKXAudioEncoderFactory factory;
    // Without a goal, or with PCM as the goal, there is nothing to encode to, so nothing is
    // offered. Only the coded target together with its label gives the single capability.
    EXPECT_THAT(factory.capabilities(*pcm, nullptr), IsEmpty());
    EXPECT_THAT(factory.capabilities(*pcm, pcm.get()), IsEmpty());
    factory.setTargetLabel(label);
    ASSERT_THAT(factory.capabilities(*pcm, target.get()), SizeIs(1));
    const Processor_ptr encoder = factory.createTransformProcessor(emptySession(), L"V2", {}, pcm, target);
    EXPECT_STREQ(encoder->objectName(), L"V2_ZuvoKXAudioEncoder");

    ProcessorHarness harness(*encoder);
    const std::string sound = CodecHarness::tones(2, 48'000, 48'000);
    // A sample of two 16-bit channels takes 4 bytes, so each unit holds 1920 samples, or 1/25 of a
    // second. That is no multiple of the 1024 samples of an AAC frame, so the encoder has to
    // regroup its input.
    harness.process(splitEvery(1920 * 4, Bytes(sound.begin(), sound.end())));
    const auto metadata = harness.output().metadata();
    ASSERT_THAT(metadata, SizeIs(testing::Gt(2)));
    // 1024 samples at 48 kHz are 1024/48000 of a second, which reduces to 8/375. The check at 44.1
    // kHz follows the same rule: 1024/44100 is 256/11025.
    EXPECT_EQ(metadata[0].m_posTableOffsetInSeconds, Rational64(-8, 375));
    EXPECT_EQ(metadata[1].m_posTableOffsetInSeconds, Rational64(0, 1));
    EXPECT_EQ(primingOffset(1024, {44'100, 1}), Rational64(-256, 11'025));
}

// The picture is the track info of the first target that the decoder factory offers for the clip.
// Nothing is decoded; the tests only need a valid uncompressed source.
class KestrixConversion : public LibraryTest {
protected:
    const PictureTrackInfo_ptr picture =
        ZuvoKXDecoderFactory()
            .targetCapabilities(*pictureTrackOf(op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 2})), nullptr)
            .front();
};

TEST_F(KestrixConversion, ConverterCandidatesChangeTheColourModelAndFollowTheGoal)
{
    const auto candidates = ZuvoKXColorModelConverterFactory().targetCapabilities(*picture, nullptr);
    ASSERT_THAT(candidates, testing::Not(IsEmpty()));
    for (const PictureTrackInfo_ptr& candidate : candidates) {
        EXPECT_NE(Handler::colorModel(*candidate), Handler::colorModel(*picture));
        EXPECT_EQ(candidate->m_storedWidth, picture->m_storedWidth);
        EXPECT_FALSE(Handler::hasAlpha(*candidate));
    }
    // Starts from a candidate that was just offered, so its colour model is known to be reachable,
    // and changes only the colour rec. With this goal, every candidate must match it in both.
    PictureTrackInfo goal = *candidates.front();
    Handler::setColorRec(goal, ColorRec::Rec709);
    for (const PictureTrackInfo_ptr& candidate :
         ZuvoKXColorModelConverterFactory().targetCapabilities(*picture, &goal)) {
        EXPECT_EQ(Handler::colorModel(*candidate), Handler::colorModel(goal));
        EXPECT_EQ(Handler::colorRec(*candidate), ColorRec::Rec709);
    }
    // Source and target are the same track and so share a colour model. The constructor itself
    // must refuse this, in line with the candidates above, which all differ from the source.
    EXPECT_THROW_MESSAGE(ZuvoKXColorModelConverter(emptySession(), L"C", picture, picture), InvalidFormat,
                         L"Colorspace conversion is not supported for specified source/target picture track infos.");
}

TEST_F(KestrixConversion, AnInputWithoutUnitsSetsNoDriverUpAndEnds)
{
    const auto target = ZuvoKXFilterProcessorFactory().targetCapabilities(*picture, nullptr).front();
    const Processor_ptr filter =
        ZuvoKXFilterProcessorFactory().createTransformProcessor(emptySession(), L"F", {}, picture, target);
    EXPECT_STREQ(filter->objectName(), L"F_ZuvoKXFilterProcessor");
    // The input ends before any unit arrives. The run must still finish, and without a picture.
    EXPECT_THAT(ProcessorHarness(*filter).process({}), IsEmpty());
}

TEST_F(KestrixConversion, EveryFilterAndConverterTargetIsMadeInTheSizeItDescribes)
{
    const Bytes gray(Handler::uncompressedBufferSize(*picture), 0x80);
    auto targets = ZuvoKXFilterProcessorFactory().targetCapabilities(*picture, nullptr);
    const auto converted = ZuvoKXColorModelConverterFactory().targetCapabilities(*picture, nullptr);
    // Taken before the converter's targets are appended, because it marks where they begin. With 3
    // filter targets and 2 converter targets, indices 0 to 2 go to the filter factory and 3 to 4
    // to the converter factory.
    const std::size_t filtered = targets.size();
    targets.insert(targets.end(), converted.begin(), converted.end());
    std::size_t index = 0;
    for (const PictureTrackInfo_ptr& target : targets) {
        const bool isFilter = index++ < filtered;
        const Processor_ptr processor =
            isFilter
                ? ZuvoKXFilterProcessorFactory().createTransformProcessor(emptySession(), L"F", {}, picture, target)
                : ZuvoKXColorModelConverterFactory().createTransformProcessor(emptySession(), L"F", {}, picture,
                                                                              target);
        ProcessorHarness harness(*processor);
        const Units made = harness.process({gray, gray});
        // Read from the processor after the run and not from the target, so the size of each
        // picture is checked against what the processor says about its output.
        const auto described = std::dynamic_pointer_cast<const PictureTrackInfo>(harness.outputTrackInfo());
        SCOPED_TRACE(testing::Message() << described->m_pixelFormat->to_string());
        EXPECT_THAT(made, ElementsAre(SizeIs(Handler::uncompressedBufferSize(*described)),
                                      SizeIs(Handler::uncompressedBufferSize(*described))));
        // KXUncompressedProcessor is the base through which filters and converters are both
        // counted. The cast is to a reference, so a processor of another type would throw here.
        EXPECT_EQ(dynamic_cast<KXUncompressedProcessor&>(*processor).processedEditUnitsCount(), 2u);
    }
}

// Keeps only the path of the clip, because the tests need track infos with different pre-charges,
// one of them with none at all.
class KestrixGOPClosing : public LibraryTest {
protected:
    const std::string clip = op1aClip({.coding = ClipCoding::AVCLongGOP, .frames = 24, .soundTracks = 0});
};

TEST_F(KestrixGOPClosing, StartsOnAnIDRPictureAndTellsTheOriginOnlyOnceItHasSeenInput)
{
    ZuvoKXGOPCloser closer(emptySession(), L"ZuvoKXGOPCloser", pictureTrackOf(clip, 5));
    // Before any input the closer cannot yet describe its output, so asking for it is an error of
    // state and does not return a provisional answer.
    EXPECT_THROW_MESSAGE(closer.pushOutput(), InvalidState, L"ZuvoKXGOPCloser has not yet been preloaded.");
    ProcessorHarness harness(closer);
    const Units units = unitsOf(clip);
    const Units closed = harness.process(units);
    ASSERT_THAT(closed, SizeIs(units.size()));
    // The length is given because the text begins with zero bytes and would otherwise end up
    // empty. 00 00 01 is the H.264 start code, and the low five bits of 0x65 are 5, the type of an
    // IDR slice.
    const std::string idr("\0\0\1\x65", 4);
    // Searches the whole unit, as other NAL units such as parameter sets may come before the
    // slice.
    EXPECT_NE(std::search(closed[0].begin(), closed[0].end(), idr.begin(), idr.end()), closed[0].end());
    // The end of the stream must come through byte for byte; only the start needs closing.
    EXPECT_EQ(closed.back(), units.back());
    // The track went in with a pre-charge of 5, and the output is expected to give it as 1/5.
    EXPECT_EQ(harness.outputTrackInfo()->m_framePreCharge, Rational64(1, 5));
    EXPECT_EQ(closer.processedEditUnitsCount(), closed.size());
    EXPECT_THROW_MESSAGE(harness.refresh(pictureTrackOf(clip, 4)), OperationNotAllowed, L"Refresh operation disabled.");
}

TEST_F(KestrixGOPClosing, AFailureGivesItsStatusAndTheClosersReason)
{
    // A stream that begins after its IDR picture, which alone carries the parameter sets.
    Units units = unitsOf(clip);
    units.erase(units.begin());
    ZuvoKXGOPCloser closer(emptySession(), L"ZuvoKXGOPCloser", pictureTrackOf(clip, 5));
    try {
        ProcessorHarness(closer).process(units);
        ADD_FAILURE() << "the closer took the stream";
    } catch (const CodecError& failure) {
        const std::wstring message = failure.message();
        // The message is checked in pieces because the status code, the frame count and the number
        // of the edit unit are not fixed by the test. The reason at the end is, since it follows
        // from the dropped first unit.
        EXPECT_THAT(message, testing::StartsWith(L"Internal error signaled in GOP Closer during processing. Received "
                                                 L"stream status: 0x"));
        EXPECT_THAT(message, testing::HasSubstr(L", received frames count: "));
        EXPECT_THAT(message, testing::HasSubstr(L". Please check log for more details. Edit unit "));
        EXPECT_THAT(message, testing::EndsWith(L" of the codec's input: The stream does not start with an I picture."));
    }
}

TEST_F(KestrixGOPClosing, AnEmptyInputEndsWithoutPreCharge)
{
    ZuvoKXGOPCloser closer(emptySession(), L"ZuvoKXGOPCloser", pictureTrackOf(clip, 5));
    ProcessorHarness harness(closer);
    EXPECT_THAT(harness.process({}), IsEmpty());
    // The track was given a pre-charge of 5, but without a picture there is nothing to skip, so
    // the output must say zero.
    EXPECT_EQ(harness.outputTrackInfo()->m_framePreCharge, Rational64(0, 1));
}

TEST_F(KestrixGOPClosing, UsesNoMoreThreadsThanTheCpusThatItMayRunOn)
{
    const Units units = unitsOf(clip);
    for (const std::uint32_t asked : {0u, 8u}) {
        // Created before the closer to catch what it logs, and anew for each value so that a
        // message from the first pass cannot satisfy the second.
        const LogCapture log;
        const unsigned cpus = runOnCpus(1, [&](unsigned) {
            ZuvoKXGOPCloser closer(emptySession(), L"ZuvoKXGOPCloser", pictureTrackOf(clip, 5));
            // 0 and 8 must lead to the same logged count, that of the CPUs open to the thread: a
            // request above it is cut down, and 0 does not mean no threads.
            closer.setMaxThreadsCount(asked);
            EXPECT_THAT(ProcessorHarness(closer).process(units), SizeIs(units.size()));
        });
        EXPECT_TRUE(log.contains(L"Setting GOPCloser to use " + std::to_wstring(cpus) + L" threads.")) << asked;
    }
}

TEST_F(KestrixGOPClosing, NeedsThePreChargeOnlyWithTheFirstUnit)
{
    PictureTrackInfo_ptr track = pictureTrackOf(clip);
    // Clears the value that pictureTrackOf has set. The closer and the harness must still be
    // constructed without complaint; the exception is expected only once units are processed.
    track->m_framePreCharge.reset();
    ZuvoKXGOPCloser closer(emptySession(), L"ZuvoKXGOPCloser", track);
    ProcessorHarness harness(closer);
    EXPECT_THROW_MESSAGE(harness.process(unitsOf(clip)), InvalidValue, L"Frame precharge was not set in input track");
}

} // namespace
} // namespace Vantrel::Processors
