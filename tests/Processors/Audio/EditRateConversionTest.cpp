/*
 * Checks how sound is cut anew into units of another edit rate. PCM is cut at sample counts that
 * follow the target rate, and silence fills up the last unit, while coded sound is regrouped in
 * whole frames whose bytes stay as they are. A typical test builds a source track, constructs a
 * converter with the target rate, feeds it a stream in pieces through recut and compares the
 * units. Each stream gets a fresh converter, except where a refresh is meant to reset one. The
 * factory test covers which conversions are offered.
 */
#include "Handlers/SoundTrackInfoHandler.h"
#include "Model/TrackCast.h"
#include "Processors/Audio/EditRate/AudioEditRateConverter.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/ProcessorHarness.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>
#include <numeric>

namespace Vantrel::Processors {
namespace {

using namespace Exceptions;
using namespace TestSupport;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// At 48 kHz a unit of this rate lasts 48,000 × 1001 / 30,000 = 1601.6 samples, so whole samples
// can only fit it with units of 1601 and 1602.
const Rational32 ntsc(30000, 1001);

SoundTrackInfo_ptr pcmTrack(std::uint32_t channels, std::uint32_t bits, Rational32 editRate)
{
    const SoundTrackInfo_ptr track = sampleSoundTrack(1, channels);
    track->m_quantizationBits = bits;
    track->m_editRate = editRate;
    track->m_waveData = SoundTrackInfoHandler::constructWaveData(48'000, channels, bits);
    return track;
}

SoundTrackInfo_ptr codedTrack(SoundTrackInfo::SoundEssenceEncoding encoding, Rational32 editRate)
{
    const SoundTrackInfo_ptr track = sampleSoundTrack(1, 1);
    track->m_soundEssenceEncoding = encoding;
    track->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_MPEG_ST381_2;
    track->m_editRate = editRate;
    // Coded sound has no fixed block align. Dropping the wave data shows that the converter does
    // not depend on it for such a track.
    track->m_waveData.reset();
    return track;
}

const SoundTrackInfo& soundOf(const EssenceTrackInfo_const_ptr& track)
{
    return *qv_track_cast<SoundTrackInfo>(track.get());
}

Bytes fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // The stream buffer iterator takes each byte as it is, whereas a formatted one would skip
    // those that look like white space.
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

/// Two seconds of a tone at 48 kHz, coded by ffmpeg as an elementary stream.
Bytes codedTone(const std::string& codec, const std::string& format)
{
    return fileBytes(cachedFixture("tone." + format,
                                   "ffmpeg -v error -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -c:a " +
                                       codec + " -b:a 128k -f " + format + " \"$OUT\""));
}

/// The coded frames that each unit holds, from the frame lengths of ADTS headers.
std::vector<std::size_t> adtsFramesPerUnit(const Units& units)
{
    std::vector<std::size_t> counts;
    for (const Bytes& unit : units) {
        std::size_t frames = 0;
        // An ADTS header has at least seven bytes, so the loop goes on only while a whole one is
        // left. The test is written as a sum because a subtraction from a small unsigned size
        // would wrap round.
        for (std::size_t at = 0; at + 6 < unit.size(); ++frames) {
            EXPECT_EQ(unit[at], 0xFF) << "A unit does not hold whole frames.";
            // The length has 13 bits, spread over three bytes, and includes the header, so adding
            // it leads to the next frame. With 0x80, 0x2E and 0x7F in bytes 3 to 5 it is 0 | 368 |
            // 3 = 371.
            at += (unit[at + 3] & 0x03) << 11 | unit[at + 4] << 3 | unit[at + 5] >> 5;
        }
        counts.push_back(frames);
    }
    return counts;
}

Units recut(AudioEditRateConverter& converter, const Units& pieces)
{
    ProcessorHarness harness(converter);
    return harness.process(pieces);
}

TEST(AudioEditRateConverter, CutsPCMByTheCadenceOfTheTargetRateAndPadsTheLastUnitWithSilence)
{
    // 24-bit mono: 5760 bytes at 25/1, whereas a unit of 1602 samples at 30000/1001 has 4806.
    const SoundTrackInfo_ptr source = pcmTrack(1, 24, 25);
    source->m_boundedEditUnitSize = 5760;
    // That makes 9607 samples. Five units take 8008 of them and leave 1599 for a sixth of 1602,
    // which is therefore three samples short.
    Bytes sound(3 * 48'000 / 5 + 7 * 3); // a fifth of a second and seven samples
    std::iota(sound.begin(), sound.end(), std::uint8_t{1});

    // Pieces of one byte break up every 3-byte sample, and the whole stream at once holds several
    // units. The cuts must not depend on either.
    for (const std::size_t piece : {1UL, 5760UL, sound.size()}) {
        SCOPED_TRACE(piece);
        AudioEditRateConverter converter(emptySession(), L"Test", {}, source, ntsc);
        const SoundTrackInfo& target = soundOf(converter.output()->trackInfo(0));
        EXPECT_EQ(target.m_editRate, ntsc);
        EXPECT_EQ(target.m_boundedEditUnitSize, 4806u);

        const Units units = recut(converter, splitEvery(piece, sound));
        std::vector<std::size_t> sizes;
        for (const Bytes& unit : units)
            sizes.push_back(unit.size() / 3);
        // Each cut lies at the next whole sample after a multiple of 1601.6: 1602, 3204, 4805,
        // 6407, 8008 and 9610. The differences between these are the sizes.
        EXPECT_THAT(sizes, ElementsAre(1602, 1602, 1601, 1602, 1601, 1602));
        Bytes expected = sound;
        // The three missing samples appear as nine zero bytes at the end.
        expected.resize(3 * 9'610, 0);
        EXPECT_EQ(joined(units), expected);
    }
}

TEST(AudioEditRateConverter, ScalesADeclaredBoundToTheTargetRate)
{
    // The bound is scaled by the ratio of the rates and rounded up: 9612 × 1200 / 1001 is 11,522.9
    // and becomes 11,523. It must also hold the largest unit, which is why 4804.8 ends as 4806, or
    // 1602 samples of three bytes. Zero means that no bound is declared, and it stays zero.
    const struct {
        std::uint32_t channels;
        Rational32 from, to;
        std::uint32_t bound, expected;
    } cases[] = {
        {2, 25, 50, 11'520, 5'760},
        {2, ntsc, 25, 9'612, 11'523},
        {1, 25, ntsc, 5'760, 4'806}, // scaling alone would give 4805
        {2, 25, 50, 0, 0},
    };
    for (const auto& [channels, from, to, bound, expected] : cases) {
        SCOPED_TRACE(testing::Message() << bound << " to " << to.numerator() << "/" << to.denominator());
        const SoundTrackInfo_ptr source = pcmTrack(channels, 24, from);
        source->m_boundedEditUnitSize = bound;
        const AudioEditRateConverter converter(emptySession(), L"Test", {}, source, to);
        EXPECT_EQ(soundOf(converter.output()->trackInfo(0)).m_boundedEditUnitSize, expected);
    }
}

TEST(AudioEditRateConverter, RefusesShortPCMAndFlushesNothingOfAnEmptyStream)
{
    const SoundTrackInfo_ptr source = pcmTrack(2, 24, 25);
    // 600 bytes are 100 frames of six bytes, while a unit at 50/1 needs 960. Padding completes a
    // last unit but does not make up for a stream that never filled one.
    AudioEditRateConverter shortOne(emptySession(), L"Test", {}, source, 50);
    EXPECT_THROW_WHOLE_MESSAGE(recut(shortOne, {Bytes(600)}), InvalidState,
                               L"AudioEditRateConverter hasn't received enough data to produce any output.");

    // With no input at all there is nothing to pad, so the end of the stream raises no error.
    AudioEditRateConverter empty(emptySession(), L"Test", {}, source, 50);
    EXPECT_THAT(recut(empty, {}), IsEmpty());
}

TEST(AudioEditRateConverter, StartsAfreshAfterARefreshThatChangesOnlyThePreCharge)
{
    const SoundTrackInfo_ptr source = pcmTrack(1, 16, 25);
    AudioEditRateConverter converter(emptySession(), L"Test", {}, source, 50);
    ProcessorHarness harness(converter);
    // A unit at 50/1 takes 960 samples of two bytes, or 1920 bytes, so these 1000 are still
    // waiting in the converter when the refresh comes.
    harness.feed({Bytes(1000, 0x11)}).drain();

    harness.refresh(withPreCharge(*source, 2));
    // The pre-charge is a time: two units at the source's 25/1 are 2/25 of a second, whatever the
    // target rate.
    EXPECT_EQ(soundOf(harness.outputTrackInfo()).m_framePreCharge, Rational64(2, 25));
    EXPECT_EQ(soundOf(harness.outputTrackInfo()).m_editRate, Rational32(50));
    // Exactly one unit of new bytes comes out. Had the waiting 1000 bytes survived, the unit would
    // begin with 0x11.
    EXPECT_EQ(harness.process({Bytes(1920, 0x22)}), (Units{Bytes(1920, 0x22)}));

    const SoundTrackInfo_ptr otherRate = pcmTrack(1, 16, 25);
    otherRate->m_audioSamplingRate = 44'100;
    EXPECT_THROW(harness.refresh(otherRate), OperationNotAllowed);
    // The refused refresh must leave the earlier track info in place.
    EXPECT_EQ(soundOf(converter.pushInput().trackInfo(0)).m_audioSamplingRate, Rational32(48'000));
}

TEST(AudioEditRateConverter, RegroupsLayerIIFramesByWhereTheyStartInPiecesOfAnySize)
{
    const Bytes stream = codedTone("mp2", "mp2");
    constexpr std::size_t frameSize = 384; // 24 ms at 128 kbit/s
    ASSERT_EQ(stream.size() % frameSize, 0u);
    const std::size_t frames = stream.size() / frameSize;

    const SoundTrackInfo_ptr source = codedTrack(SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2, 25);
    // Pieces smaller than a frame leave the analyser without a frame before its input has ended.
    for (const std::size_t piece : {100UL, stream.size()}) {
        SCOPED_TRACE(piece);
        AudioEditRateConverter converter(emptySession(), L"Test", {}, source, 50);
        const Units units = recut(converter, splitEvery(piece, stream));
        std::vector<std::size_t> framesPerUnit;
        for (const Bytes& unit : units)
            framesPerUnit.push_back(unit.size() / frameSize);
        std::vector<std::size_t> expected;
        // Frames start every 24 ms and units every 20 ms. The starts 0, 24, 48, 72 and 96 fall
        // into the first five units and none into the sixth, from 100 to 120 ms, so that unit is
        // empty. The pattern then repeats, and the loop stops with the unit that takes the last
        // frame.
        while (std::reduce(expected.begin(), expected.end()) < frames)
            expected.push_back(expected.size() % 6 == 5 ? 0 : 1);
        EXPECT_THAT(framesPerUnit, ElementsAreArray(expected));
        EXPECT_EQ(joined(units), stream);
    }

    // 300 zero bytes are fewer than one frame and hold no frame header either.
    AudioEditRateConverter noFrame(emptySession(), L"Test", {}, source, 50);
    EXPECT_THROW_WHOLE_MESSAGE(recut(noFrame, {Bytes(300)}), InvalidState,
                               L"AudioEditRateConverter hasn't received enough data to produce any output.");
}

TEST(AudioEditRateConverter, OpensTheNextUnitWithAnAACFrameThatRunsPastTheEndOfOne)
{
    const Bytes stream = codedTone("aac", "adts");
    const SoundTrackInfo_ptr source = codedTrack(SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_MPEG4_AAC_LC, 50);
    AudioEditRateConverter converter(emptySession(), L"Test", {}, source, 25);
    const Units units = recut(converter, splitEvery(1000, stream));

    const std::vector<std::size_t> framesPerUnit = adtsFramesPerUnit(units);
    const std::size_t frames = std::reduce(framesPerUnit.begin(), framesPerUnit.end());
    // A frame lasts 1024 samples, 21.33 ms, and a unit 40 ms. The second frame ends at 42.67 ms
    // and so goes to the second unit, leaving one frame in the first. The next seven units take
    // two each, and after 15 frames both grids meet again at 320 ms. The minimum shortens the last
    // unit to the frames that remain.
    std::vector<std::size_t> expected;
    for (std::size_t taken = 0; taken < frames; taken += expected.back())
        expected.push_back(std::min<std::size_t>(expected.size() % 8 == 0 ? 1 : 2, frames - taken));
    EXPECT_THAT(framesPerUnit, ElementsAreArray(expected));
    EXPECT_EQ(joined(units), stream);
}

TEST(AudioEditRateConverterFactory, OffersOnlyAnotherRateOfWhatItCanCut)
{
    const AudioEditRateConverterFactory factory;
    const SoundTrackInfo_ptr source = pcmTrack(2, 24, 25);
    source->m_boundedEditUnitSize = 11'520;
    const SoundTrackInfo_ptr goal = pcmTrack(2, 24, 50);

    const SoundCapabilities offers = factory.capabilities(*source, goal.get());
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers.front()->m_editRate, Rational32(50));
    // The offer changes the rate but still shows the source's bound. A converter built for 50/1
    // reports the scaled 5760.
    EXPECT_EQ(offers.front()->m_boundedEditUnitSize, 11'520u);
    // A goal of the same rate needs no conversion, and without a goal no target rate is known.
    EXPECT_THAT(factory.capabilities(*source, source.get()), IsEmpty());
    EXPECT_THAT(factory.capabilities(*source, nullptr), IsEmpty());

    source->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331;
    EXPECT_THAT(factory.capabilities(*source, goal.get()), IsEmpty());
    EXPECT_THROW_MESSAGE(AudioEditRateConverter(emptySession(), L"Test", {}, source, 50), OperationNotAllowed,
                         L"AudioEditRateConverter only supports AES3, WAV ST382 or MPEG ST381-2 sound essence "
                         L"wrappings.");

    const SoundTrackInfo_ptr noBlockAlign = pcmTrack(2, 24, 25);
    // Without a block align the converter cannot tell how many bytes make a whole sample frame.
    noBlockAlign->m_waveData->m_blockAlign = 0;
    EXPECT_THROW_MESSAGE(AudioEditRateConverter(emptySession(), L"Test", {}, noBlockAlign, 50), InvalidFormat,
                         L"Incomplete information received in target track info. No relevant block align information "
                         L"available.");
}

} // namespace
} // namespace Vantrel::Processors
