/*
 * Tests the processors that join PCM channels, convert between integers and floats, reverse byte
 * order and change the word length, along with the SampleLoops routines for copying, splitting and
 * converting raw samples. The processor tests build tracks with pcmTrack, read the output track
 * info and compare the bytes that a ProcessorHarness collects. Inputs of the multiplexer are fed
 * by index, and the harness is moved step by step where the state between two units matters. The
 * SampleLoops tests work on plain buffers, with guard bytes where a stray write has to show.
 */
#include "Handlers/SoundTrackInfoHandler.h"
#include "Model/TrackCast.h"
#include "Processors/Audio/AIFFToPCMProcessor.h"
#include "Processors/Audio/PCMFloatToPCMProcessor.h"
#include "Processors/Audio/PCMMultiplexerProcessor.h"
#include "Processors/Audio/PCMQuantizationChangeProcessor.h"
#include "Processors/Audio/PCMToPCMFloatProcessor.h"
#include "Processors/Audio/Samples/SampleLoops.h"
#include "Utilities/Media/AES3Utils.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/ProcessorHarness.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>

#include <gmock/gmock.h>

#include <bit>
#include <cstring>
#include <limits>

namespace Vantrel::Processors {
namespace {

using namespace Exceptions;
using namespace TestSupport;
using testing::ElementsAre;
using testing::IsEmpty;
using Utilities::Media::AES3_CHANNEL_STATUS_MODE_STANDARD;
using Utilities::Media::AES3ChannelStatusDataManipulator;
using DataStream = MXF::SDK::Types::DataStream;

constexpr auto integerPCM = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;

SoundTrackInfo_ptr pcmTrack(std::uint32_t channels, std::uint32_t bits, std::uint32_t trackID = 1)
{
    const SoundTrackInfo_ptr track = sampleSoundTrack(trackID, channels);
    track->m_quantizationBits = bits;
    // The sample track is made without a word length, so the wave data has to be rebuilt to match
    // the bits. Processors are expected to report block aligns derived from the same figures.
    track->m_waveData = SoundTrackInfoHandler::constructWaveData(48'000, channels, bits);
    return track;
}

// The returned reference relies on the processor to keep the track. A test that needs the info as
// an input of its own clones it.
const SoundTrackInfo& soundOf(const EssenceTrackInfo_const_ptr& track)
{
    return *qv_track_cast<SoundTrackInfo>(track.get());
}

/// Samples of `width` bytes whose bytes are the channel's tag, then the sample's number.
Bytes taggedSamples(std::uint8_t tag, std::size_t width, std::size_t samples)
{
    // Two samples of width 4 with the tag 0xA0 are A0 01 02 03 A0 02 03 04. Neighbouring samples
    // differ, so a shift by one sample is noticed as well as a mixed-up channel. The numbers wrap
    // round after 256 samples.
    Bytes bytes;
    for (std::size_t i = 0; i < samples; ++i) {
        bytes.push_back(tag);
        for (std::size_t byte = 1; byte < width; ++byte)
            bytes.push_back(static_cast<std::uint8_t>(i + byte));
    }
    return bytes;
}

std::vector<DataStream> emptyBlocks(std::size_t count)
{
    return std::vector<DataStream>(count);
}

TEST(PCMMultiplexerProcessor, PutsTheFramesOfTheInputsSideBySide)
{
    const SoundTrackInfo_ptr stereo = pcmTrack(2, 16, 1);
    const SoundTrackInfo_ptr mono = pcmTrack(1, 16, 2);
    // The channel data needs one entry per channel for the output to have three to line up.
    stereo->m_channelData.resize(2);
    mono->m_channelData.resize(1);
    PCMMultiplexerProcessor processor(emptySession(), L"PCMMultiplexerProcessor[0]", {stereo, mono});
    const SoundTrackInfo& output = soundOf(processor.output()->trackInfo(0));
    EXPECT_EQ(output.m_channelsCount, 3u);
    // Three channels of two bytes make a frame of six, and 48,000 such frames a second make
    // 288,000 bytes.
    EXPECT_EQ(output.m_waveData->m_blockAlign, 6u);
    EXPECT_EQ(output.m_waveData->m_avgBytesPerSecond, 288'000u);
    EXPECT_EQ(output.m_channelData,
              (std::vector{stereo->m_channelData[0], stereo->m_channelData[1], mono->m_channelData[0]}));

    // Here a sample of the helper stands for a whole frame of an input: four bytes for the stereo
    // track and two for the mono one. 1920 of them fill a unit at 25/1.
    const Bytes left = taggedSamples(0xA0, 4, 1920);
    const Bytes right = taggedSamples(0xB0, 2, 1920);
    ProcessorHarness harness(processor);
    harness.feed({left, left}, 0).feed({right, right}, 1).run();
    ASSERT_TRUE(harness.output().closed());
    const Units units = harness.output().units();
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(processor.processedEditUnitsCount(), 2u);
    Bytes expected;
    // Output frame n is frame n of the first input followed by frame n of the second, so the order
    // of the inputs decides the order of the channels.
    for (std::size_t frame = 0; frame < 1920; ++frame) {
        expected.insert(expected.end(), left.begin() + 4 * frame, left.begin() + 4 * frame + 4);
        expected.insert(expected.end(), right.begin() + 2 * frame, right.begin() + 2 * frame + 2);
    }
    EXPECT_EQ(units[0], expected);
}

TEST(PCMMultiplexerProcessor, BoundsItsUnitsOnlyWhenEveryInputIsBounded)
{
    // A zero stands for an input without a bound. Counting it as nothing would declare 5760 for a
    // unit that may be larger, so a single zero makes the sum zero, whichever input it comes from.
    const struct {
        std::uint32_t first, second, expected;
    } cases[] = {{5760, 5760, 11'520}, {5760, 0, 0}, {0, 5760, 0}};
    for (const auto& [first, second, expected] : cases) {
        SCOPED_TRACE(testing::Message() << first << " and " << second);
        const SoundTrackInfo_ptr a = pcmTrack(1, 24, 1);
        const SoundTrackInfo_ptr b = pcmTrack(1, 24, 2);
        a->m_boundedEditUnitSize = first;
        b->m_boundedEditUnitSize = second;
        const PCMMultiplexerProcessor processor(emptySession(), L"Mux", {a, b});
        EXPECT_EQ(soundOf(processor.output()->trackInfo(0)).m_boundedEditUnitSize, expected);
    }
}

TEST(PCMMultiplexerProcessor, KeepsEveryChannelStatusBlockOnItsOwnChannel)
{
    // A channel status block has 192 bits, hence 24 bytes.
    const DataStream block(std::span<const std::uint8_t>(Bytes(24, 0x5A)));
    // The helper changes the track it is given and returns the same one, so each case needs
    // freshly made tracks.
    const auto withAES3 = [](SoundTrackInfo_ptr track, std::vector<std::uint8_t> modes,
                             std::vector<DataStream> blocks) {
        track->m_aes3Data = AES3Data{std::move(modes), std::move(blocks)};
        return track;
    };
    // Modes and blocks are matched to channels by position. A channel without a block therefore
    // needs an empty one in front of a later block, or that block would slide to channel 0. An
    // input without AES3 data counts as mode 0 and also causes the list to be filled up. Only when
    // every input has AES3 data and none has a block does the list stay empty.
    const struct {
        const char* what;
        std::vector<SoundTrackInfo_const_ptr> inputs;
        std::vector<std::uint8_t> modes;
        std::vector<DataStream> blocks;
    } cases[] = {
        {"no blocks before a block",
         {withAES3(pcmTrack(2, 24, 1), {2, 2}, {}), withAES3(pcmTrack(1, 24, 3), {2}, {block})},
         {2, 2, 2},
         {DataStream(), DataStream(), block}},
        {"no AES3 data before no blocks",
         {pcmTrack(1, 24, 1), withAES3(pcmTrack(2, 24, 2), {1, 1}, {})},
         {0, 1, 1},
         emptyBlocks(3)},
        {"no blocks at all",
         {withAES3(pcmTrack(1, 24, 1), {1}, {}), withAES3(pcmTrack(1, 24, 2), {2}, {})},
         {1, 2},
         {}},
    };
    for (const auto& [what, inputs, modes, blocks] : cases) {
        SCOPED_TRACE(what);
        const PCMMultiplexerProcessor processor(emptySession(), L"Mux", inputs);
        const SoundTrackInfo& output = soundOf(processor.output()->trackInfo(0));
        // One input with AES3 data is enough for this wrapping, as the second case shows, where
        // the first input has none.
        EXPECT_EQ(output.m_soundEssenceWrapping, SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382);
        ASSERT_TRUE(output.m_aes3Data);
        EXPECT_EQ(output.m_aes3Data->m_channelStatusModeVector, modes);
        EXPECT_EQ(output.m_aes3Data->m_fixedChannelStatusDataVector, blocks);
    }
}

TEST(PCMMultiplexerProcessor, EndsAnAbortedRunWithoutCheckingTheInputs)
{
    const Bytes unit = taggedSamples(1, 3, 1920);
    PCMMultiplexerProcessor aborted(emptySession(), L"Mux", {pcmTrack(1, 24, 1), pcmTrack(1, 24, 2)});
    ProcessorHarness harness(aborted);
    // The inputs are uneven, two units against three, which would be an error at the regular end
    // of a run.
    harness.feed({unit, unit}, 0).feed({unit, unit, unit}, 1);
    ASSERT_TRUE(harness.step());
    EXPECT_TRUE(aborted.attemptToAbort());
    // The step after the abort writes nothing more and closes the output. The check for left-over
    // essence is skipped, since the remaining units were never read.
    EXPECT_FALSE(harness.step());
    EXPECT_TRUE(harness.output().closed());
    EXPECT_EQ(harness.output().units().size(), 1u);

    // Without an abort, the second unit of track 1 finds the first input already finished, and the
    // run must fail instead of dropping sound.
    PCMMultiplexerProcessor uneven(emptySession(), L"Mux", {pcmTrack(1, 24, 1), pcmTrack(1, 24, 2)});
    ProcessorHarness unevenHarness(uneven);
    unevenHarness.feed({unit}, 0).feed({unit, unit}, 1);
    EXPECT_THROW_MESSAGE(
        unevenHarness.run(), InvalidState,
        L"Received more essence from one input source after other PCMMultiplexerProcessor input sources were finished.");
}

TEST(PCMMultiplexerProcessor, WritesNothingForUnitsWithoutSamplesAndRefusesUnitsOfDifferentLengths)
{
    PCMMultiplexerProcessor silent(emptySession(), L"Mux", {pcmTrack(1, 24, 1), pcmTrack(1, 24, 2)});
    ProcessorHarness silentHarness(silent);
    silentHarness.feed({Bytes()}, 0).feed({Bytes()}, 1);
    // The step returns true, so the processor has not taken the empty units for the end of its
    // inputs. They give no output unit and are not counted either.
    EXPECT_TRUE(silentHarness.step());
    EXPECT_THAT(silentHarness.output().units(), IsEmpty());
    EXPECT_FALSE(silentHarness.output().closed());
    EXPECT_EQ(silent.processedEditUnitsCount(), 0u);

    PCMMultiplexerProcessor processor(emptySession(), L"Mux", {pcmTrack(1, 24, 1), pcmTrack(1, 24, 2)});
    ProcessorHarness harness(processor);
    // 5757 bytes are 1919 whole samples, so each unit is valid alone. The error comes from
    // comparing them, as the last frame would lack its second channel.
    harness.feed({Bytes(5760)}, 0).feed({Bytes(5757)}, 1);
    EXPECT_THROW_MESSAGE(harness.step(), IOError,
                         L"PCMMultiplexerProcessor received from two tracks edit units with mismatching number of "
                         L"samples: '1919' vs. '1920'. At iteration '0 on track '1''. Bytes read per track: "
                         L"channel[0] - '5760'; channel[1] - '5757'; ");
}

TEST(PCMMultiplexerProcessor, WaitsForARefreshOfEveryInputAndGivesTheOutputTheirCommonPreCharge)
{
    const SoundTrackInfo_ptr first = pcmTrack(1, 24, 1);
    const SoundTrackInfo_ptr second = pcmTrack(1, 24, 2);
    PCMMultiplexerProcessor processor(emptySession(), L"Mux", {first, second});
    ProcessorHarness harness(processor);

    // After the refresh of one input the two tracks may disagree, so a step is refused until the
    // other input has been refreshed too.
    harness.refresh(withPreCharge(*first, 3), 0);
    EXPECT_THROW(harness.step(), InvalidState);
    harness.refresh(withPreCharge(*second, 3), 1);
    // Three units at 25/1 are 3/25 of a second. The output can carry just one pre-charge, which is
    // why the inputs must share it.
    EXPECT_EQ(soundOf(processor.output()->trackInfo(0)).m_framePreCharge, Rational64(3, 25));
    harness.feed({Bytes(6)}, 0).feed({Bytes(6)}, 1);
    EXPECT_TRUE(harness.step());

    // The first refresh passes, as there is nothing to compare it with yet. The mismatch is found
    // when the second one completes the set.
    harness.refresh(withPreCharge(*first, 1), 0);
    EXPECT_THROW_MESSAGE(harness.refresh(withPreCharge(*second, 2), 1), OperationNotAllowed,
                         L"Pre-charge for track[1] is '2/25' and not '1/25' as previous tracks after refresh.");
}

Bytes floats(std::initializer_list<float> values, std::endian order)
{
    Bytes bytes;
    for (const float value : values) {
        // The word has the byte order of the machine, so on a little-endian one only the
        // big-endian case needs a swap. 1.0f is 0x3F800000 and is stored as 3F 80 00 00 in
        // big-endian order.
        std::uint32_t word = std::bit_cast<std::uint32_t>(value);
        if (order == std::endian::big)
            word = __builtin_bswap32(word);
        bytes.resize(bytes.size() + 4);
        std::memcpy(bytes.data() + bytes.size() - 4, &word, 4);
    }
    return bytes;
}

TEST(SampleLoops, TurnsFloatsIntoIntegersWithinTheirRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Integers come out low byte first. In two bytes 1.0 gives 0x7FFF and -1.0 gives 0x8000, the
    // two ends of the range; 0.5 gives 0x3FFF, or 16,383, and -0.5 gives 0xC000, or -16,384.
    // Values beyond the range stop at its ends instead of wrapping to the opposite sign, and a NaN
    // becomes silence. In four bytes 0.5 is exactly 0x40000000.
    const struct {
        std::size_t width;
        std::initializer_list<float> values;
        Bytes expected;
    } cases[] = {
        {2, {1.0f, -1.0f, 0.5f, -0.5f}, {0xFF, 0x7F, 0x00, 0x80, 0xFF, 0x3F, 0x00, 0xC0}},
        {2, {1.5f, -1.5f, nan, 0.0f}, {0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00}},
        {3, {1.0f, -1.0f}, {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80}},
        {4, {1.0f, -1.0f, 0.5f}, {0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40}},
        {1, {1.0f, -1.0f, 2.0f}, {0x7F, 0x80, 0x7F}},
    };
    for (const auto& [width, values, expected] : cases) {
        SCOPED_TRACE(testing::Message() << width << " bytes, " << expected.size() / width << " samples");
        // The order concerns the source floats only, so both rounds must give the same integers.
        for (const std::endian order : {std::endian::little, std::endian::big}) {
            const Bytes source = floats(values, order);
            Bytes target(expected.size());
            SampleLoops::floatToInteger(source.data(), order, target.data(), width, values.size());
            EXPECT_EQ(target, expected);
        }
    }
}

TEST(SampleLoops, CopiesStridedSamplesAndNothingAroundThem)
{
    // Each width with packed and spread targets, and the last sample of a block, whose neighbours must stay.
    const struct {
        std::size_t width;
        std::size_t sourceStride;
        std::size_t targetStride;
    } cases[] = {{3, 24, 3}, {3, 3, 3}, {3, 6, 3}, {3, 24, 6}, {2, 16, 2}, {4, 32, 4}, {1, 8, 1}, {5, 10, 5}};
    for (const auto& [width, sourceStride, targetStride] : cases) {
        for (const std::size_t count : {1, 2, 3, 1920}) {
            SCOPED_TRACE(testing::Message() << width << " bytes from every " << sourceStride << " to every "
                                            << targetStride << ", " << count << " samples");
            // The block ends with the last byte of the last sample, without the rest of its
            // stride. A copy that reads or advances by whole strides would leave the buffer here.
            Bytes source((count - 1) * sourceStride + width);
            for (std::size_t i = 0; i < source.size(); ++i)
                source[i] = static_cast<std::uint8_t>(i * 7 + 1);
            const std::size_t guard = 8;
            // The guards lie on both sides, and the gaps of a spread target keep 0xEE too. With
            // width 3 and target stride 6, bytes 3 to 5 after each sample start must not change,
            // which rules out a copy that writes four bytes for three.
            Bytes target(guard + (count - 1) * targetStride + width + guard, 0xEE);
            Bytes expected = target;
            for (std::size_t i = 0; i < count; ++i)
                std::copy_n(source.begin() + i * sourceStride, width, expected.begin() + guard + i * targetStride);
            SampleLoops::copyStrided(source.data(), sourceStride, target.data() + guard, targetStride, width, count);
            EXPECT_EQ(target, expected);
        }
    }
}

TEST(SampleLoops, SplitsInterleavedChannelsIntoPackedRunsAndLeavesOutThoseWithoutATarget)
{
    // Eight channels of three bytes take vectors eight frames at a time, and the frames after the last round the
    // plain loop; the other layouts, and a channel left out, take the plain loop throughout.
    const struct {
        std::size_t channels;
        std::size_t width;
        std::size_t frameSize;
    } layouts[] = {{8, 3, 24}, {8, 3, 32}, {8, 2, 16}, {8, 4, 32}, {6, 3, 18}, {2, 3, 6}, {1, 3, 3}, {9, 3, 27}};
    for (const auto& [channels, width, frameSize] : layouts) {
        // The counts lie around the round of eight frames: none, just under one, exactly one, one
        // with a single frame left over, and two with one left over. 1921 does the same after many
        // rounds.
        for (const std::size_t count : {0, 1, 7, 8, 9, 17, 1920, 1921}) {
            // The value channels matches no index, so that round leaves nothing out. The other two
            // leave out the first and the last channel.
            for (const std::size_t leftOut : {channels, std::size_t{0}, channels - 1}) {
                SCOPED_TRACE(testing::Message()
                             << channels << " channels of " << width << " bytes in frames of " << frameSize << ", "
                             << count << " frames, channel " << leftOut << " left out");
                Bytes source(count * frameSize);
                // The i / 251 term breaks the repetition after 256 bytes. With frames of 32 bytes,
                // frames eight apart would otherwise be equal, and two exchanged rounds of eight
                // would go unnoticed.
                for (std::size_t i = 0; i < source.size(); ++i)
                    source[i] = static_cast<std::uint8_t>(i * 7 + i / 251 + 1);
                const std::size_t guard = 8;
                std::vector<Bytes> runs(channels, Bytes(guard + count * width + guard, 0xEE));
                std::vector<Bytes> expected = runs;
                // The pointers lead into the buffers in runs, which must not be resized before the
                // split is done. A null pointer marks the channel to leave out, whose buffer must
                // still be all 0xEE afterwards.
                std::vector<std::uint8_t*> targets;
                for (std::size_t channel = 0; channel < channels; ++channel) {
                    targets.push_back(channel == leftOut ? nullptr : runs[channel].data() + guard);
                    for (std::size_t frame = 0; frame < count && channel != leftOut; ++frame)
                        std::copy_n(source.begin() + frame * frameSize + channel * width, width,
                                    expected[channel].begin() + guard + frame * width);
                }
                SampleLoops::splitChannels(source.data(), frameSize, width, targets, count);
                EXPECT_EQ(runs, expected);
            }
        }
    }
}

TEST(PCMToPCMFloatProcessor, GivesARampBackWithinOneStepThroughBigEndianFloats)
{
    Bytes ramp;
    // Steps of seven from -32,768 end at 32,766, so the largest value, 32,767, is appended by hand
    // as FF 7F. Both ends of the range are then present for the checks on -1.0 and 1.0.
    for (int value = -32768; value <= 32767; value += 7) {
        ramp.push_back(static_cast<std::uint8_t>(value));
        ramp.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    ramp.push_back(0xFF);
    ramp.push_back(0x7F);
    const SoundTrackInfo_ptr source = pcmTrack(1, 16);
    PCMToPCMFloatProcessor toFloat(emptySession(), L"Test", {}, source,
                                   SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_BE);
    const Units asFloats = ProcessorHarness(toFloat).process({ramp});
    ASSERT_EQ(asFloats.size(), 1u);
    const Bytes& floatBytes = asFloats[0];
    // The lowest integer must become exactly -1.0 and the highest exactly 1.0, although their
    // magnitudes differ by one.
    EXPECT_EQ(Bytes(floatBytes.begin(), floatBytes.begin() + 4), floats({-1.0f}, std::endian::big));
    EXPECT_EQ(Bytes(floatBytes.end() - 4, floatBytes.end()), floats({1.0f}, std::endian::big));

    // The clone carries the encoding that the first processor declares, big-endian floats, into
    // the second. A wrong declaration would make the way back misread the bytes.
    const SoundTrackInfo_const_ptr floatTrack = soundOf(toFloat.output()->trackInfo(0)).clone();
    PCMFloatToPCMProcessor back(emptySession(), L"Test", {}, floatTrack, 16);
    EXPECT_EQ(soundOf(back.output()->trackInfo(0)).m_soundEssenceEncoding, integerPCM);
    const Units integers = ProcessorHarness(back).process(asFloats);
    ASSERT_EQ(integers.size(), 1u);
    ASSERT_EQ(integers[0].size(), ramp.size());
    for (std::size_t i = 0; i < ramp.size(); i += 2) {
        // The shift yields an int from 0 to 65,535, and the cast restores the sign: 00 80 is
        // 32,768 and becomes -32,768.
        const int was = static_cast<std::int16_t>(ramp[i] | ramp[i + 1] << 8);
        const int is = static_cast<std::int16_t>(integers[0][i] | integers[0][i + 1] << 8);
        // Scaling to a float and back may round, so a difference of one step is accepted. An error
        // in scale or byte order would be far larger somewhere on the ramp.
        ASSERT_LE(std::abs(was - is), 1) << "sample " << i / 2;
    }
}

TEST(AIFFToPCMProcessor, ReversesTheBytesOfEverySample)
{
    const SoundTrackInfo_ptr source = pcmTrack(2, 16);
    source->m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_AIFF;
    AIFFToPCMProcessor processor(emptySession(), L"Test", {}, source);
    EXPECT_EQ(soundOf(processor.output()->trackInfo(0)).m_soundEssenceEncoding, integerPCM);
    // The swap works on each 2-byte sample and not on the 4-byte stereo frame, which would come
    // out as 78 56 34 12 and exchange the channels.
    EXPECT_THAT(ProcessorHarness(processor).process({{0x12, 0x34, 0x56, 0x78}}),
                ElementsAre(Bytes{0x34, 0x12, 0x78, 0x56}));
}

TEST(PCMQuantizationChangeFactory, OffersOtherWidthsOfST382SoundOnly)
{
    const PCMQuantizationChangeFactory factory;
    const SoundTrackInfo_ptr source = pcmTrack(2, 16);
    std::vector<std::uint32_t> widths;
    for (const SoundTrackInfo_ptr& offer : factory.capabilities(*source, nullptr))
        widths.push_back(offer->m_quantizationBits);
    // The source's own 16 bits are missing from the offers, in line with the constructor, which
    // refuses a target equal to the source.
    EXPECT_THAT(widths, ElementsAre(8, 24));

    source->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331;
    EXPECT_THAT(factory.capabilities(*source, nullptr), IsEmpty());
}

TEST(PCMQuantizationChangeProcessor, KeepsTheHighBytesAndRewritesTheWordLengthOfStandardBlocks)
{
    AES3ChannelStatusDataManipulator standard(AES3_CHANNEL_STATUS_MODE_STANDARD, true);
    standard.setQuantizationBits(24);
    const SoundTrackInfo_ptr source = pcmTrack(2, 24);
    source->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382;
    const DataStream block(standard.buffer(), static_cast<std::uint32_t>(standard.bufferSize()));
    // Both channels get the same block and differ only in mode. What happens to a block must
    // therefore follow from the mode and not from the contents.
    source->m_aes3Data = AES3Data{{AES3_CHANNEL_STATUS_MODE_STANDARD, 1}, {block, block}};

    PCMQuantizationChangeProcessor processor(emptySession(), L"Test", {}, source, 16);
    const SoundTrackInfo& output = soundOf(processor.output()->trackInfo(0));
    EXPECT_EQ(output.m_quantizationBits, 16u);
    // Two channels of two bytes, down from a frame of six.
    EXPECT_EQ(output.m_waveData->m_blockAlign, 4u);
    const AES3Data& status = *output.m_aes3Data;
    const DataStream& rewritten = status.m_fixedChannelStatusDataVector.at(0);
    // The word length is also recorded inside a standard block, where it would still say 24 if the
    // block were copied unchanged.
    EXPECT_EQ(AES3ChannelStatusDataManipulator(rewritten.rawBuffer(), rewritten.size(),
                                               AES3_CHANNEL_STATUS_MODE_STANDARD, true)
                  .quantizationBits(),
              16u);
    EXPECT_EQ(status.m_fixedChannelStatusDataVector.at(1), block) << "A minimum-mode channel keeps its block.";

    // One stereo frame goes in. Samples are stored low byte first, so dropping the first byte of
    // each keeps the high part: 0x123456 becomes 0x1234 and 0x010203 becomes 0x0102.
    EXPECT_THAT(ProcessorHarness(processor).process({{0x56, 0x34, 0x12, 0x03, 0x02, 0x01}}),
                ElementsAre(Bytes{0x34, 0x12, 0x02, 0x01}));
    EXPECT_THROW_MESSAGE(PCMQuantizationChangeProcessor(emptySession(), L"Test", {}, source, 24), OperationNotAllowed,
                         L"Target quantization bits shall be different from source quantization bits.");
}

} // namespace
} // namespace Vantrel::Processors
