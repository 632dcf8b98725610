/*
 * Sends generated tones through the AAC, MP2 and MP3 encoders and back through the matching
 * decoders, and compares the result with the input and with what ffmpeg decodes. One helper
 * describes the sound to an encoder, another describes a coded stream to a decoder. The resulting
 * drivers turn a list of byte pieces into units plus an error text, which is empty on success.
 * Damaged streams must end in such an error, and descriptions that are not supported in an offer
 * that tests false.
 */
#include "tests/platform/Codecs/Harness.h"
#include "tests/platform/Codecs/Tones.h"
#include "tests/platform/Pixels/TestPictures.h"

#include <gmock/gmock.h>

using namespace codecs;
using namespace CodecHarness;
using TestPictures::throughFfmpeg;

namespace {

const std::string aacItem = "\x04\x02\x02\x02\x04\x04\x01";

NIBPtr<IKXNode> soundQuery(unsigned rate, unsigned channels, unsigned version = 4)
{
    NIBPtr<IKXNode> query = kxnode();
    query->SetString("header_type", "ADTS");
    kxdict_set<std::uint32_t>(query, "sampling_rate", rate);
    kxdict_set<std::uint32_t>(query, "mpeg_version", version);
    kxdict_set<std::uint32_t>(query, "channel_count", channels);
    kxdict_set<std::uint32_t>(query, "bitrate", 96'000 * channels);
    return query;
}

// The offer tests false when the description is not supported. Otherwise the argument of driver
// picks the output depth, counted from 0 in the order s16le, s24le, s32le, f32le; without an
// argument the sound is 16-bit.
Offer soundDecoderOf(const std::string& item, unsigned channels)
{
    const NIBPtr<IKXNode> query = kxnode();
    query->SetString("ContainerType", "MXFAudio");
    kxdict_set<_uzoUID>(query, "SoundEssenceCoding", codingLabel(item));
    kxdict_set<std::uint32_t>(query, "ChannelCount", channels);
    return decoderOf(*query);
}

TEST(SoundCodecs, EveryChannelKeepsItsTone)
{
    const struct {
        // frameStart holds the first two header bytes. In ADTS the second is F1 for MPEG-4 and F9
        // for MPEG-2, so the row with version 2 expects F9. In MPEG audio FD means MPEG-1 Layer II
        // and F3 means MPEG-2 Layer III, the version that has 24,000 Hz.
        std::string preset, item, demuxer, frameStart;
        unsigned rate, channels, version = 4;
    } cases[] = {
        {"aac", aacItem, "aac", "\xFF\xF1", 48000, 1},
        {"aac", "\x04\x02\x02\x02\x04\x03\x01", "aac", "\xFF\xF9", 44100, 2, 2},
        {"aac", aacItem, "aac", "\xFF\xF1", 48000, 6},
        {"aac", aacItem, "aac", "\xFF\xF1", 32000, 8},
        {"mp2/stereo/cbr/192k", "\x04\x02\x02\x02\x04\x01\x02", "mp3", "\xFF\xFD", 44100, 2},
        {"mp3/stereo/cbr/64k", "\x04\x02\x02\x02\x04\x02\x03", "mp3", "\xFF\xF3", 24000, 2},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.preset + ' ' + std::to_string(row.channels));
        // A quarter of a second covers what weakestTone measures, the second tenth: at 48,000 Hz
        // samples 4,800 to 9,599 of 12,000. The first piece of 3,001 bytes ends inside a sample,
        // so the encoder has to carry the odd byte over.
        const std::string pcm = tones(row.channels, row.rate / 4, row.rate);
        const Outcome coded =
            run(*encoderOf(row.preset, *soundQuery(row.rate, row.channels, row.version)).driver(), split(pcm, 3001));
        EXPECT_EQ(coded.error, "");
        EXPECT_THAT(coded.units, testing::Each(testing::StartsWith(row.frameStart)));

        const std::string heard = throughFfmpeg("-f " + row.demuxer, joined(coded.units), "-f s16le");
        EXPECT_NEAR(weakestTone(heard, row.channels, row.rate), 1, 0.1);
        const std::string decoded =
            joined(run(*soundDecoderOf(row.item, row.channels).driver(), split(joined(coded.units), 500)).units);
        EXPECT_NEAR(weakestTone(decoded, row.channels, row.rate), 1, 0.1);
        // Codec delay and the filling of the last frame may lengthen the sound but not shorten it.
        EXPECT_EQ(decoded.size(), heard.size());
        EXPECT_GE(decoded.size(), pcm.size());
    }
}

TEST(SoundCodecs, AacComesBackAfter1024SamplesAtEveryDepth)
{
    // Made for 4,800 Hz but coded as 48,000 Hz, the 40 Hz tone becomes 400 Hz with a period of 120
    // samples. The zero put before each little-endian sample is a new low byte, which gives the 24
    // bits that driver(1) takes.
    const std::string pcm = tones(1, 8192, 4800);
    std::string deep;
    for (const std::string& sample : split(pcm, 2))
        deep += '\0' + sample;
    const Units coded = run(*encoderOf("aac", *soundQuery(48000, 1)).driver(1), {deep}).units;
    // 8,192 samples fill eight frames of 1,024; the ninth brings out what the delay holds back.
    ASSERT_EQ(coded.size(), 9u);

    const char* ffmpegNames[] = {"s16le", "s24le", "s32le", "f32le"};
    for (std::size_t i = 0; i < std::size(ffmpegNames); ++i) {
        const Units decoded = run(*soundDecoderOf(aacItem, 1).driver(i), coded).units;
        ASSERT_EQ(decoded.size(), coded.size());
        const std::string back = throughFfmpeg(std::string("-f ") + ffmpegNames[i], joined(decoded), "-f s16le");
        // The first and last 2,048 samples are left out, away from the edges of the sound. A step
        // of 97 shares no factor with the period of 120, so the checks fall on different points of
        // the wave. The tolerance of 400 is 5% of the amplitude.
        for (std::size_t sample = 2048; sample < 6144; sample += 97) {
            std::int16_t original, delayed;
            std::memcpy(&original, &pcm[2 * sample], 2);
            std::memcpy(&delayed, &back[2 * (sample + 1024)], 2);
            ASSERT_NEAR(delayed, original, 400) << ffmpegNames[i] << ' ' << sample;
        }
    }
}

TEST(SoundCodecs, DamageAndWrongDescriptionsAreErrors)
{
    const struct {
        std::string preset, item;
        unsigned rate;
    } codecs[] = {
        {"aac", aacItem, 48000},
        {"mp2/stereo/cbr/192k", "\x04\x02\x02\x02\x04\x01\x02", 48000},
        {"mp3/stereo/cbr/256k", "\x04\x02\x02\x02\x04\x02\x03", 48000},
    };
    for (const auto& codec : codecs) {
        SCOPED_TRACE(codec.preset);
        const Units coded =
            run(*encoderOf(codec.preset, *soundQuery(codec.rate, 2)).driver(), {tones(2, 6000, codec.rate)}).units;
        ASSERT_GE(coded.size(), 3u);
        EXPECT_NE(run(*soundDecoderOf(codec.item, 2).driver(), {coded[0], coded[1].substr(0, 20)}).error, "");
        EXPECT_NE(run(*soundDecoderOf(codec.item, 2).driver(), {coded[0], "no frame at all", coded[1]}).error, "");
        EXPECT_NE(run(*soundDecoderOf(codec.item, 1).driver(), coded).error, "");
    }
    // These fail before there is a driver to run: AAC offers 1, 2, 6 or 8 channels, and Layer II
    // has no 96,000 Hz.
    EXPECT_FALSE(soundDecoderOf(aacItem, 4));
    EXPECT_FALSE(encoderOf("aac", *soundQuery(11025, 2)));
    EXPECT_FALSE(encoderOf("mp2/mono/cbr/96k", *soundQuery(96000, 1)));
}

TEST(SoundCodecs, DamageAnywhereEndsInAnErrorOrInAllTheSound)
{
    // Frames whose headers survive may decode to other samples; none may be lost without an error.
    const struct {
        std::string preset, item;
        unsigned rate;
    } codecs[] = {
        {"aac", aacItem, 48000},
        {"mp2/stereo/cbr/192k", "\x04\x02\x02\x02\x04\x01\x02", 44100},
        {"mp3/stereo/cbr/256k", "\x04\x02\x02\x02\x04\x02\x03", 48000},
    };
    std::uint32_t state = 11;
    // The fixed start value repeats the same damage in every run, so a failing trial can be
    // reproduced. The bound must not be zero.
    const auto next = [&state](std::size_t bound) { return (state = state * 1664525 + 1013904223) % bound; };
    for (const auto& codec : codecs) {
        SCOPED_TRACE(codec.preset);
        const Units coded =
            run(*encoderOf(codec.preset, *soundQuery(codec.rate, 2)).driver(), {tones(2, 6000, codec.rate)}).units;
        const std::size_t length = joined(run(*soundDecoderOf(codec.item, 2).driver(), coded).units).size();
        if (codec.preset.starts_with("mp2")) {
            // Twice the bit rate makes a frame as long as two: the next frame would be taken for part of it.
            Units doubled = coded;
            // The upper four bits of the third header byte are the bit rate index: 10 is 192
            // kbit/s in MPEG-1 Layer II, 14 is 384. At 44,100 Hz the frame length grows from about
            // 627 to about 1,254 bytes. The mask keeps the sampling rate and padding bits.
            doubled[1][2] = static_cast<char>((doubled[1][2] & 0x0F) | 0xE0);
            EXPECT_NE(run(*soundDecoderOf(codec.item, 2).driver(), doubled).error, "");
        }
        for (unsigned trial = 0; trial < 24; ++trial) {
            std::string stream = joined(coded);
            const bool cut = trial % 3 == 0;
            if (cut) {
                // Within a frame, so that the sound ends in the middle of one.
                const std::size_t frame = next(coded.size());
                const std::size_t start = joined(Units(coded.begin(), coded.begin() + frame)).size();
                // At least one byte of the frame stays and at least one goes. A cut between two
                // frames would leave a valid, shorter stream.
                stream.resize(start + 1 + next(coded[frame].size() - 1));
            } else {
                // Trial 1 makes 2 changes, trial 23 makes 24. The value XORed in is 1 to 255,
                // since 0 would change nothing.
                for (unsigned flip = 0; flip < 1 + trial; ++flip)
                    stream[next(stream.size())] ^= static_cast<char>(1 + next(255));
            }
            const Outcome decoded = run(*soundDecoderOf(codec.item, 2).driver(), split(stream, 700));
            if (cut) {
                EXPECT_NE(decoded.error, "") << "trial " << trial;
            } else if (decoded.error.empty()) {
                EXPECT_EQ(joined(decoded.units).size(), length) << "trial " << trial;
            }
        }
    }
}

TEST(SoundCodecs, AacChoicesLeadToACompleteQuery)
{
    const auto manager = create<IKXDataFormatManager>(UzoCompID_KXDataFormatManager);
    const NIBPtr<IKXNode> query = kxnode();
    // The choices are asked for before the value is set, so the returned list depends on the keys
    // chosen by earlier calls. The order of the calls below therefore matters.
    const auto choose = [&](const std::string& key, unsigned value) {
        ConstNIBPtr<IKXNode> choices;
        EXPECT_EQ(manager->QueryEncodeChoices("aac", *query, choices), UzoResult_OK);
        kxdict_set<std::uint32_t>(query, key, value);
        return kxdict_get_value<kxstring_t>(choices, key);
    };
    EXPECT_EQ(choose("mpeg_version", 4), "2 4");
    EXPECT_EQ(choose("channel_count", 2), "1 2 6 8");
    EXPECT_THAT(choose("sampling_rate", 48000), testing::HasSubstr(" 48000 "));
    EXPECT_THAT(choose("bitrate", 256'000), testing::HasSubstr(" 192000 224000 256000 "));
    query->SetString("header_type", "ADTS");
    EXPECT_TRUE(encoderOf("aac", *query));
}

} // namespace
