/*
 * Checks the sinks and sources that recut a stream of sound into edit units, and the sink that
 * splits AES3 elements into channels. Most cases write badly cut input into an aligner, close it
 * and compare both the sizes and the joined bytes that a collecting sink received, so a wrong cut
 * and a lost byte each show up. The demultiplexer is measured against ffmpeg's decoding and
 * against elements built by hand. The last case covers a proxy that forwards to whatever sink its
 * output has at the time.
 */
#include "DataIO/Sound/MPEGSoundAligningProxySink.h"
#include "DataIO/Sound/PCMAligningProxySink.h"
#include "DataIO/Sound/PCMAligningProxySource.h"
#include "DataIO/Sound/S331DemultiplexingSink.h"
#include "Processors/ProxyElementUnitSink.h"
#include "Processors/SingleTrackPushOutput.h"
#include "platform/MXF/Types/Exceptions.h"
#include "tests/Support/Command.h"
#include "tests/Support/ElementUnits.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>

#include <gtest/gtest.h>

#include <random>

namespace Vantrel::DataIO {
namespace {

using namespace TestSupport;
using Sizes = std::vector<std::uint64_t>;

/// 40,000 bytes that are never 0, cut without regard to samples.
Units raggedSound()
{
    // The fixed seed makes each call return the same bytes, which lets the tests call this once
    // for input and again for the expected result. As no byte is 0, silence that an aligner adds
    // can't be mistaken for sound.
    std::mt19937 random(1);
    Units units;
    for (const std::size_t size : {1, 6406, 0, 2, 20'000, 3, 13'588}) {
        for (std::uint8_t& byte : units.emplace_back(size))
            byte = 1 + random() % 255;
    }
    return units;
}

// At 30000/1001 an edit unit lasts 1601.6 samples of 48 kHz. Unit ends are rounded up to 1602,
// 3204, 4805, 6407 and 8008 samples, which gives lengths of 1602, 1602, 1601, 1602 and 1601 before
// the pattern repeats. With 4 bytes a sample these are 6408 or 6404 bytes.
const Sizes wholeUnits = {6408, 6408, 6404, 6408, 6404, 6408};
// The six whole units take 38,440 of the 40,000 bytes.
constexpr std::uint64_t bytesLeftOver = 1560;

Sizes wholeUnitsAnd(std::uint64_t last)
{
    Sizes sizes = wholeUnits;
    sizes.push_back(last);
    return sizes;
}

TEST(PCMAligningProxySink, CutsToTheCadenceAndFillsUpOnlyIfAsked)
{
    for (const bool fillUp : {false, true}) {
        const auto collected = std::make_shared<CollectingSink>();
        PCMAligningProxySink sink(collected, 4, 48000, Core::RATE_2997);
        sink.setFillUpSilence(fillUp);
        for (const Bytes& bytes : raggedSound())
            sink.write(unitOf(bytes));
        // Before close() only whole units may have gone downstream; the remaining 1560 bytes wait,
        // since more sound could still complete them.
        EXPECT_EQ(collected->sizes(), wholeUnits);

        sink.close();
        EXPECT_TRUE(sink.closed());
        EXPECT_EQ(collected->sizes(), wholeUnitsAnd(fillUp ? 6408 : bytesLeftOver));
        // The seventh unit would hold 1602 samples, so filling up appends 6408 - 1560 = 4848 zero
        // bytes. Without it the short unit goes out as it is.
        EXPECT_EQ(collected->bytes(), joined({joined(raggedSound()), Bytes(fillUp ? 6408 - bytesLeftOver : 0)}));
    }
}

TEST(PCMAligningProxySink, AddsNoUnitToSoundThatEndsOnAnEditUnit)
{
    const auto collected = std::make_shared<CollectingSink>();
    PCMAligningProxySink sink(collected, 4, 48000, 25);
    sink.setFillUpSilence(true);
    // 7680 bytes are 1920 samples of 4 bytes, exactly one edit unit at 25, so close() has nothing
    // to fill up. Neither the empty unit nor the refused one may leave anything behind that would
    // start a second unit.
    sink.write(unitOf(Bytes(7680)));
    sink.write(ElementUnit(Slice::allocate(0)));
    EXPECT_THROW(sink.write(unitOf({1}, {{1, 50}})), Exceptions::NotImplemented);
    sink.close();
    EXPECT_EQ(collected->sizes(), Sizes{7680});
}

TEST(PCMAligningProxySource, CutsToTheCadenceWithAShortLastUnit)
{
    PCMAligningProxySource source(std::make_shared<ListSource>(raggedSound()), 4, 48000, Core::RATE_2997);
    CollectingSink collected;
    while (!source.endOfStream())
        collected.write(source.read().value());
    EXPECT_EQ(collected.sizes(), wholeUnitsAnd(bytesLeftOver));
    EXPECT_EQ(collected.bytes(), joined(raggedSound()));
    // Reading past the end still gives a value, an empty unit, rather than no value.
    EXPECT_TRUE(source.read().value().empty());
}

// Adapts the slice interface to CollectingSink by wrapping each slice in an element unit, so the
// MPEG case can compare sizes and bytes like the others.
class CollectingSliceSink final : public BoundedSliceSink {
public:
    void write(Slice slice) override { collected.write(ElementUnit(std::move(slice))); }
    void close() override { collected.close(); }
    bool closed() const override { return collected.closed(); }

    CollectingSink collected;
};

TEST(MPEGSoundAligningProxySink, CutsByTheBytesOfTheSamplesInEachEditUnit)
{
    // The sizes follow from whole bytes per sample, rounded up: 448,000 bits a second are 1.17
    // bytes for each of 48,000 samples, counted as 2, so 1602 samples give 3204 bytes. At 96,000
    // the units of 3204, 3203 and 3203 samples are halved to the MPEG rate and rounded up, 1602
    // each time. The last size is what remains of 5000 bytes.
    const struct {
        Rational32 samplingRate;
        std::uint32_t bitRate;
        Sizes sizes;
    } cases[] = {
        {48000, 384'000, {1602, 1602, 1601, 195}},
        {96000, 256'000, {1602, 1602, 1602, 194}},
        {48000, 448'000, {3204, 1796}},
    };
    for (const auto& test : cases) {
        const auto downstream = std::make_shared<CollectingSliceSink>();
        MPEGSoundAligningProxySink sink(downstream, Core::RATE_2997, test.samplingRate, 48000, test.bitRate);
        Bytes stream = joined(raggedSound());
        stream.resize(5000);
        sink.write(Slice());
        // Pieces of 1152 bytes end at none of the expected cuts, so the sink has to both split and
        // join them.
        for (const Bytes& piece : splitEvery(1152, stream))
            sink.write(Slice::copyOf(piece));
        sink.close();
        EXPECT_TRUE(sink.closed());
        EXPECT_EQ(downstream->collected.sizes(), test.sizes);
        EXPECT_EQ(downstream->collected.bytes(), stream);
    }
}

// A zero block size, rate or bit rate would give edit units of no bytes or no defined length, so
// the constructors refuse them before any sound is written.
TEST(SoundAligners, RefuseRatesAndSizesWithWhichTheyCouldNotAdvance)
{
    using Exceptions::InvalidValue;
    const auto sink = std::make_shared<CollectingSink>();
    EXPECT_THROW_MESSAGE(PCMAligningProxySink(nullptr, 4, 48000, 25), InvalidValue, L"NULL downstream sink.");
    EXPECT_THROW_MESSAGE(PCMAligningProxySink(sink, 4, 48000, 0), InvalidValue, L"received invalid edit rate.");
    EXPECT_THROW(PCMAligningProxySink(sink, 0, 48000, 25), InvalidValue);
    EXPECT_THROW(PCMAligningProxySource(std::make_shared<ListSource>(), 4, 0, 25), InvalidValue);

    const auto slices = std::make_shared<CollectingSliceSink>();
    EXPECT_THROW_MESSAGE(MPEGSoundAligningProxySink(slices, 25, 24, 24, 1), InvalidValue,
                         L"smaller than the edit rate.");
    EXPECT_THROW_MESSAGE(MPEGSoundAligningProxySink(slices, 25, 44100, 48000, 1), InvalidValue,
                         L"'44100/1' is not divisible by the MPEG sample rate '48000/1'.");
    EXPECT_THROW(MPEGSoundAligningProxySink(slices, 25, 48000, 48000, 0), InvalidValue);
}

/// The values of the 8-channel AES3 elements (ST 386) of a file.
Units aes3Elements(const std::string& path)
{
    const std::string file = readFile(path);
    // The 16 bytes of the key are followed by 0x83, which in BER announces a length of three
    // bytes. The explicit 17 is needed because the key contains a zero byte, where a plain C
    // string would end.
    const std::string key("\x06\x0e\x2b\x34\x01\x02\x01\x01\x0d\x01\x03\x01\x06\x01\x10\x00\x83", 17);
    Units elements;
    for (std::size_t at = file.find(key); at != std::string::npos; at = file.find(key, at + 1)) {
        const auto* length = reinterpret_cast<const std::uint8_t*>(&file[at + key.size()]);
        // The length is big-endian: 00 f0 04 means 61,444 bytes, a 4-byte header and 1920 samples
        // of eight 4-byte words. The value starts right after the three length bytes.
        elements.emplace_back(length + 3, length + 3 + (length[0] << 16 | length[1] << 8 | length[2]));
    }
    return elements;
}

TEST(S331DemultiplexingSink, EachChannelOfAD10FileIsWhatFfmpegDecodes)
{
    const std::string clip = op1aClip({.coding = ClipCoding::D10, .frames = 2, .channels = 8, .bits = 24});
    const std::string interleaved = outputOf("ffmpeg -v error -i " + shellQuoted(clip) + " -map 0:a -f s24le -");
    ASSERT_EQ(interleaved.size(), 2 * 1920 * 8 * 3u);

    for (const unsigned bits : {24, 16}) {
        S331DemultiplexingSink demultiplexer(bits, 8);
        std::map<unsigned, std::shared_ptr<CollectingSink>> sinks;
        // Channel 3 is registered twice and the map keeps the second sink, which must be the one
        // that receives the sound. Channel 4 has no sink, and its samples must not shift the
        // others.
        for (const unsigned channel : {0, 1, 2, 3, 3, 5, 6, 7})
            demultiplexer.addDemultiplexedSink(channel, sinks[channel] = std::make_shared<CollectingSink>());
        for (const Bytes& element : aes3Elements(clip))
            demultiplexer.write(unitOf(element));
        // One closed channel doesn't close the demultiplexer while other sinks are open.
        sinks[0]->close();
        EXPECT_FALSE(demultiplexer.closed());
        demultiplexer.close();
        EXPECT_TRUE(demultiplexer.closed());

        for (const auto& [channel, sink] : sinks) {
            Bytes expected;
            // Steps over the interleaved frames of 8 * 3 bytes, with end just past this channel's
            // sample. Samples are little-endian, so the last bits / 8 bytes are the most
            // significant: for channel 5 at 16 bits the first pair is bytes 16 and 17, and byte 15
            // is dropped.
            for (std::size_t end = 3 * channel + 3; end <= interleaved.size(); end += 8 * 3)
                expected.insert(expected.end(), interleaved.begin() + end - bits / 8, interleaved.begin() + end);
            EXPECT_EQ(sink->bytes(), expected) << bits << " bits, channel " << channel;
        }
    }
    EXPECT_THROW_MESSAGE(S331DemultiplexingSink(20, 8), Exceptions::NotImplemented, L"Audio with 20 bits per sample");
}

TEST(S331DemultiplexingSink, RefusesAnElementWhoseHeaderCountsNoSampleThoughItHoldsThem)
{
    // Two samples of eight channels behind a header whose count was zeroed.
    Bytes element = {0x00, 0x00, 0x00, 0xff};
    element.resize(4 + 2 * 8 * 4, 0x10);
    S331DemultiplexingSink demultiplexer(24, 8);
    const auto sink = std::make_shared<CollectingSink>();
    demultiplexer.addDemultiplexedSink(0, sink);
    EXPECT_THROW(demultiplexer.write(unitOf(element)), MXF::SDK::Exceptions::InvalidFormat);
    EXPECT_TRUE(sink->bytes().empty());
    // An element of no samples at all says so rightly.
    demultiplexer.write(unitOf(Bytes{0x00, 0x00, 0x00, 0xff}));
    EXPECT_TRUE(sink->bytes().empty());
}

// A writer may describe more channels than it marks valid (ffmpeg's D-10 with two channels in a description of four):
// each channel that is described keeps its length, in silence where an element marks it invalid.
TEST(S331DemultiplexingSink, SilencesWhatAnElementMarksInvalidOnlyOfFewerThanEightChannels)
{
    // Two samples; the second channel's words hold sound, but only the first channel is marked valid.
    Bytes element = {0x00, 0x02, 0x00, 0x01};
    for (unsigned sample = 0; sample < 2; ++sample) {
        for (std::uint8_t channel = 0; channel < 8; ++channel) {
            // The sample sits above the four low bits, which carry the channel number: 0x123456 on
            // channel 1 becomes 0x01234561, stored as 61 45 23 01.
            const std::uint32_t word = (channel == 1 ? 0x123456u + sample : 0u) << 4 | channel;
            for (unsigned byte = 0; byte < 4; ++byte)
                element.push_back(static_cast<std::uint8_t>(word >> 8 * byte));
        }
    }
    // With eight channels the valid bits are ignored and the sound comes through; at 16 bits
    // 0x123456 and 0x123457 both become 34 12. With two or four channels the unmarked channel gets
    // zeros for its two samples, 6 or 4 bytes.
    const struct {
        unsigned channels, bits;
        Bytes second;
    } rows[] = {
        {8, 24, {0x56, 0x34, 0x12, 0x57, 0x34, 0x12}},
        {8, 16, {0x34, 0x12, 0x34, 0x12}},
        {2, 24, Bytes(6)},
        {4, 16, Bytes(4)},
    };
    for (const auto& row : rows) {
        S331DemultiplexingSink demultiplexer(row.bits, row.channels);
        const auto second = std::make_shared<CollectingSink>();
        demultiplexer.addDemultiplexedSink(1, second);
        demultiplexer.write(unitOf(element));
        demultiplexer.write(unitOf(Bytes{0x00, 0x00, 0x00, 0x01}));
        EXPECT_EQ(second->bytes(), row.second) << row.channels << " channels, " << row.bits << " bits";
    }
}

TEST(ProxyElementUnitSink, FollowsWhatIsRegisteredWithTheOutput)
{
    Processors::SingleTrackPushOutput output(L"output", sampleSoundTrack(1, 1));
    ProxyElementUnitSink proxy(output);
    // With no sink registered the unit is dropped and not kept for later: the sink registered
    // below receives only {2}.
    proxy.write(unitOf({1}));
    EXPECT_TRUE(proxy.closed());

    const auto collected = std::make_shared<CollectingSink>();
    output.registerOutputTrackSink(0, collected);
    proxy.write(unitOf({2}));
    EXPECT_FALSE(proxy.closed());
    proxy.close();
    EXPECT_TRUE(collected->closed());
    EXPECT_EQ(collected->units(), Units{{2}});
}

} // namespace
} // namespace Vantrel::DataIO
