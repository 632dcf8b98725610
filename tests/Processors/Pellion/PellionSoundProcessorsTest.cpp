/*
 * Runs the Layer II encoder and decoder through a processor harness and checks the results against
 * ffmpeg and against frame arithmetic. Helpers build matching PCM and Layer II track infos and
 * synthesise a tone whose pitch is measured again after coding, so that lossy samples need not
 * match bit for bit. The encoder tests count frames per edit unit; the decoder tests feed a stereo
 * stream made by ffmpeg or the encoder's own frames. The expected sizes rest on 96 kbit/s per
 * channel and 1152 samples per frame, so changing either in the helpers shifts the numbers in the
 * tests.
 */
#include "Handlers/SoundTrackInfoHandler.h"
#include "Model/SoundTrackInfo.h"
#include "Processors/Pellion/ZuvoQPAudioDecoder.h"
#include "Processors/Pellion/ZuvoQPAudioEncoder.h"
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/ProcessorHarness.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/EncodingFormatInterpreter.h>
#include <Vantrel/Exceptions.h>

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace Vantrel::Processors {
namespace {

using namespace Exceptions;
using namespace TestSupport;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;

// Samples per channel in one Layer II frame. A frame takes 144 * bitrate / sampling rate bytes:
// 288 for 96 kbit/s at 48 kHz, and 576 for 192 kbit/s.
constexpr std::uint32_t samplesPerFrame = 1152;

/// Mono 16-bit PCM.
SoundTrackInfo_ptr pcmTrack(int samplingRate, Rational32 editRate = 25)
{
    const SoundTrackInfo_ptr track = sampleSoundTrack(1, 1);
    track->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382;
    // In PCM both rates count samples, so they are equal. The encoded track counts frames in
    // m_sampleRate and gets 48000 / 1152 there.
    track->m_sampleRate = track->m_audioSamplingRate = samplingRate;
    track->m_quantizationBits = 16;
    track->m_editRate = editRate;
    track->m_framePreCharge = 0;
    // The wave data repeats the rate, channels and bit depth and has to agree with the fields set
    // above.
    track->m_waveData = SoundTrackInfoHandler::constructWaveData(samplingRate, 1, 16);
    return track;
}

// Derives the target from the PCM track, then overrides channels and bitrate together: 96 for
// mono, 192 for stereo. Asking for two channels from a mono source gives a target that the encoder
// has to refuse.
SoundTrackInfo_ptr layer2Track(const SoundTrackInfo& pcm, std::uint32_t channels = 1)
{
    const SoundTrackInfo_ptr track =
        ChainProcessing::EncodingFormatInterpreter::computeTargetSoundTrackInfo(pcm, L"MPEG-1 Layer II");
    track->m_channelsCount = channels;
    track->m_mpegAudioData->m_mpegAudioBitrate = 96 * channels;
    return track;
}

/// 16-bit samples of a tone at half of full scale.
Bytes tone(int frequency, int samplingRate, std::size_t samples)
{
    Bytes bytes(2 * samples);
    for (std::size_t i = 0; i < samples; ++i) {
        const auto value = static_cast<std::int16_t>(
            std::lround(16383 * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / samplingRate)));
        // Copied in the byte order of the host, as samplesOf reads it back.
        std::memcpy(&bytes[2 * i], &value, 2);
    }
    return bytes;
}

std::vector<std::int16_t> samplesOf(const Bytes& bytes)
{
    // An odd byte at the end is left out by the division, and the copy below is sized by the
    // samples, so it stays inside both buffers.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

/// In hertz, from the rises through an eighth of full scale, over whole seconds from the first half second on.
int toneOf(const std::vector<std::int16_t>& samples, int samplingRate)
{
    // Skipping half a second keeps the codec's start-up out of the count. The samples must last at
    // least that long, because the subtraction below is unsigned. Three seconds at 48 kHz leave
    // 120000 samples, of which two whole seconds are measured.
    const std::size_t start = samplingRate / 2;
    const std::size_t seconds = (samples.size() - start) / samplingRate;
    int cycles = 0;
    bool low = false;
    for (std::size_t i = start; i < start + seconds * samplingRate; ++i) {
        // A cycle counts when the signal has been below the lower threshold and then passes the
        // upper one. Coding noise around zero therefore can't add cycles, as it would if plain
        // sign changes were counted.
        if (samples[i] < -4096)
            low = true;
        else if (low && samples[i] > 4096) {
            low = false;
            ++cycles;
        }
    }
    return seconds == 0 ? 0 : static_cast<int>(std::lround(static_cast<double>(cycles) / seconds));
}

/// ffmpeg's decoding of a Layer II stream, channel by channel.
std::vector<std::vector<std::int16_t>> ffmpegDecoding(const Bytes& stream, int channels)
{
    // The folder has to outlive the ffmpeg call, which reads the stream from it.
    const TempDirectory folder;
    writeFile(folder.file("in.mp2"), std::string(stream.begin(), stream.end()));
    const std::string pcm = outputOf("ffmpeg -v error -i " + shellQuoted(folder.file("in.mp2")) + " -f s16le -");
    const std::vector<std::int16_t> interleaved = samplesOf(Bytes(pcm.begin(), pcm.end()));
    std::vector<std::vector<std::int16_t>> split(channels);
    // The samples of the channels alternate, so sample i belongs to channel i % channels.
    for (std::size_t i = 0; i < interleaved.size(); ++i)
        split[i % channels].push_back(interleaved[i]);
    return split;
}

Units encode(const SoundTrackInfo_ptr& source, const Units& pcm)
{
    ZuvoQPAudioEncoder encoder(emptySession(), L"A1", source, layer2Track(*source));
    return ProcessorHarness(encoder).process(pcm);
}

std::vector<std::uint64_t> framesPerUnit(const Units& units, std::size_t frameSize)
{
    // The division hides left-over bytes, so a caller that needs exact frames must check the total
    // size as well.
    std::vector<std::uint64_t> frames;
    for (const Bytes& unit : units)
        frames.push_back(unit.size() / frameSize);
    return frames;
}

using PellionSoundProcessors = LibraryTest;

// Frame n starts at sample 1152 * n, and unit u covers the samples from u * length up to the next
// unit's first. With 1920 samples per unit, unit 0 gets the frames at 0 and 1152, unit 1 those at
// 2304 and 3456, and unit 2 just the one at 4608, since 5760 already starts unit 3. With 960
// samples, unit 5 ends right where frame 5 starts and stays empty.
TEST(ZuvoQPAudioEncoder, PutsIntoEachEditUnitTheFramesThatStartInIt)
{
    using Pattern = std::vector<std::uint64_t>;
    const struct {
        Rational64 samplesPerEditUnit;
        Pattern frames;
    } cases[] = {
        {Rational64(48'000, 25), {2, 2, 1, 2, 2, 1, 2, 2, 1, 2}},
        {Rational64(48'000 * 1001, 30'000), {2, 1, 2, 1, 1, 2, 1, 2, 1, 1}},
        {Rational64(44'100, 25), {2, 2, 1, 2, 1, 2, 1, 2, 1, 2}},
        {Rational64(48'000, 50), {1, 1, 1, 1, 1, 0, 1, 1, 1, 1}},
    };
    for (const auto& [samplesPerEditUnit, expected] : cases) {
        Pattern frames;
        for (std::uint64_t unit = 0; unit < expected.size(); ++unit)
            frames.push_back(ZuvoQPAudioEncoder::compressedFramesInEditUnit(unit, samplesPerEditUnit, samplesPerFrame));
        EXPECT_EQ(frames, expected) << samplesPerEditUnit.numerator() << '/' << samplesPerEditUnit.denominator();
    }
}

TEST_F(PellionSoundProcessors, EncodeFramesOfOneSizeInEditUnitsThatFfmpegDecodes)
{
    const struct {
        int samplingRate;
        std::size_t frameSize;
        std::vector<std::uint64_t> firstUnits;
        std::size_t frames;
    } cases[] = {
        {48'000, 288, {2, 2, 1, 2, 2, 1}, 125},
        {44'100, 314, {2, 2, 1, 2, 1, 2}, 115},
    };
    for (const auto& [samplingRate, frameSize, firstUnits, frames] : cases) {
        const SoundTrackInfo_ptr source = pcmTrack(samplingRate);
        const Bytes pcm = tone(440, samplingRate, 3 * samplingRate);
        const Units units = encode(source, splitEvery(2 * samplingRate / 25, pcm));
        ASSERT_EQ(units.size(), 75u) << samplingRate;
        const std::vector<std::uint64_t> perUnit = framesPerUnit(units, frameSize);
        EXPECT_EQ(std::vector(perUnit.begin(), perUnit.begin() + 6), firstUnits);

        const Bytes stream = joined(units);
        // This exact total also shows that framesPerUnit divided without a remainder, and it keeps
        // the loop below inside the stream.
        ASSERT_EQ(stream.size(), frames * frameSize) << samplingRate;
        // The sync word of an MPEG audio frame begins with 0xff. Finding it at each multiple of
        // the frame size shows that no frame is shorter or longer than the others.
        for (std::size_t frame = 0; frame < frames; ++frame)
            ASSERT_EQ(stream[frame * frameSize], 0xff) << samplingRate << " frame " << frame;
        const auto decoded = ffmpegDecoding(stream, 1);
        EXPECT_EQ(decoded[0].size(), frames * samplesPerFrame);
        EXPECT_EQ(toneOf(decoded[0], samplingRate), 440) << samplingRate;
    }
}

// A unit that has been started gets all frames that start in it, even past the end of the input:
// 2000 samples would fit into two frames, but a unit of 9600 samples takes nine. One sample more
// than a unit opens the next, where frames 9 to 16 start, hence eight.
TEST_F(PellionSoundProcessors, TheEncoderCompletesTheLastEditUnitAndNoMore)
{
    // At 5 edit units a second, the first holds nine frames; at 50, every sixth none.
    const struct {
        Rational32 editRate;
        std::size_t samples;
        std::vector<std::uint64_t> frames;
    } cases[] = {
        {5, 2000, {9}},
        {5, 9601, {9, 8}},
        {50, 5 * 960, {1, 1, 1, 1, 1}},
        {50, 6 * 960, {1, 1, 1, 1, 1, 0}},
        {50, 6 * 960 + 1, {1, 1, 1, 1, 1, 0, 1}},
    };
    for (const auto& [editRate, samples, frames] : cases) {
        // The whole tone goes in as one buffer, so the division into edit units is the encoder's
        // work and not that of the input.
        const Units units = encode(pcmTrack(48'000, editRate), {tone(440, 48'000, samples)});
        EXPECT_EQ(framesPerUnit(units, 288), frames) << editRate.numerator() << ' ' << samples;
    }
    // Without input there is no unit to complete, so nothing may come out.
    EXPECT_THAT(encode(pcmTrack(48'000), {}), IsEmpty());
}

TEST_F(PellionSoundProcessors, TheEncoderRefusesWhatItCannotEncode)
{
    const SoundTrackInfo_ptr source = pcmTrack(48'000);
    const SoundTrackInfo_ptr target = layer2Track(*source);
    // Three bytes are one and a half 16-bit samples.
    EXPECT_THROW_MESSAGE(encode(source, {Bytes(3)}), IOError, L"Received elementUnit is not aligned.");

    ZuvoQPAudioEncoder encoder(emptySession(), L"A1", source, target);
    EXPECT_STREQ(encoder.objectName(), L"A1");
    const auto& output = dynamic_cast<const SoundTrackInfo&>(*encoder.trackInfo());
    // Frames per second of the encoded track: 48000 / 1152 = 125 / 3.
    EXPECT_EQ(output.m_sampleRate, Rational32(125, 3));
    EXPECT_FALSE(output.m_waveData);
    // One thread and one worker are accepted as a request for what the encoder does anyway; more
    // are refused.
    encoder.setMaxThreadsCount(1);
    encoder.setNumWorkers(1);
    EXPECT_THROW(encoder.setMaxThreadsCount(2), NotImplemented);
    EXPECT_THROW(encoder.setNumWorkers(2), NotImplemented);

    const ZuvoQPAudioEncoderFactory factory;
    // Without a target the encoder offers nothing. It also declines a target whose channel count
    // differs from the source's, and 96 kHz, which is no sampling rate of MPEG-1 Layer II.
    EXPECT_THAT(factory.capabilities(*source, nullptr), IsEmpty());
    EXPECT_THAT(factory.capabilities(*source, layer2Track(*source, 2).get()), IsEmpty());
    EXPECT_THAT(factory.capabilities(*pcmTrack(96'000), layer2Track(*pcmTrack(96'000)).get()), IsEmpty());
    ASSERT_EQ(factory.capabilities(*source, target.get()).size(), 1u);
    // The pointers are dereferenced to compare the track infos by value, since the factory may
    // return an object of its own.
    EXPECT_EQ(*factory.capabilities(*source, target.get()).front(), *target);
    EXPECT_THROW_MESSAGE(ZuvoQPAudioEncoder(emptySession(), L"A1", source, layer2Track(*source, 2)),
                         OperationNotAllowed, L"not supported for encoding.");
    EXPECT_THROW_MESSAGE(ZuvoQPAudioEncoder(emptySession(), L"A1", source, nullptr), InvalidValue,
                         L"Null target sound track info is not expected.");
}

/// Three seconds of a dual-channel Layer II stream by ffmpeg, 307 Hz on the left and 408 Hz on the right.
Bytes stereoLayer2()
{
    // The quotes keep the shell from taking the bar between the two channel expressions for a
    // pipe. The bitrate of 192k matches layer2Track with two channels, which makes each frame 576
    // bytes long.
    const std::string stream = outputOf("ffmpeg -v error -f lavfi -i " +
                                        shellQuoted("aevalsrc=0.5*sin(2*PI*307*t)|0.5*sin(2*PI*408*t):s=48000,"
                                                    "atrim=end=3") +
                                        " -c:a mp2 -b:a 192k -f mp2 -");
    return Bytes(stream.begin(), stream.end());
}

std::unique_ptr<ZuvoQPAudioDecoder> stereoDecoder()
{
    // The target is mono although the stream has two channels, because the decoder writes a track
    // per channel.
    const SoundTrackInfo_ptr pcm = pcmTrack(48'000);
    return std::make_unique<ZuvoQPAudioDecoder>(emptySession(), L"A1", layer2Track(*pcm, 2), pcm);
}

TEST_F(PellionSoundProcessors, DecodeEachChannelIntoAMonoTrackOfWholeEditUnits)
{
    const Bytes stream = stereoLayer2();
    const auto decoder = stereoDecoder();
    ProcessorHarness harness(*decoder);
    // Pieces of 1000 bytes don't line up with frames of 576, so the decoder has to join frames
    // across its input units.
    harness.feed(splitEvery(1000, stream)).run();
    ASSERT_EQ(decoder->pushOutput().trackCount(), 2u);

    const std::size_t frames = stream.size() / 576;
    for (std::size_t channel = 0; channel < 2; ++channel) {
        const auto& track = dynamic_cast<const SoundTrackInfo&>(*harness.outputTrackInfo(channel));
        EXPECT_EQ(track.m_channelsCount, 1u);
        EXPECT_EQ(track.m_soundEssenceEncoding, SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED);
        const CollectingSink& output = harness.output(channel);
        EXPECT_TRUE(output.closed());
        EXPECT_THAT(output.sizes(), Each(3840u));
        // Rounded up, because the last unit is filled to its full 1920 samples: 126 frames would
        // be 145152 samples, or 75.6 units, and so give 76.
        EXPECT_EQ(output.sizes().size(), (frames * samplesPerFrame + 1919) / 1920);
        // Different pitches on the two sides reveal swapped or mixed channels.
        EXPECT_EQ(toneOf(samplesOf(output.bytes()), 48'000), channel == 0 ? 307 : 408);
    }
}

TEST_F(PellionSoundProcessors, TheDecoderWritesOnlyTheChannelsThatAreConnected)
{
    const Bytes stream = stereoLayer2();
    const auto right = stereoDecoder();
    ProcessorHarness harness(*right);
    // Output 1 is the right channel. Its pitch has to come out although nothing takes the left
    // one.
    harness.connectOnly({1}).feed({stream}).run();
    EXPECT_EQ(toneOf(samplesOf(harness.output(1).bytes()), 48'000), 408);

    const auto none = stereoDecoder();
    EXPECT_THROW_MESSAGE(ProcessorHarness(*none).connectOnly({}).feed({stream}).run(), InvalidState,
                         L"ZuvoQPAudioDecoder doesn't have any output sink connected after preload.");
}

TEST_F(PellionSoundProcessors, TheDecoderTakesOnlyWholeFramesUnlessAborted)
{
    const Bytes stream = stereoLayer2();
    // Ten whole frames and 100 bytes of an eleventh.
    const Bytes truncated(stream.begin(), stream.begin() + 10 * 576 + 100);
    const auto decoder = stereoDecoder();
    EXPECT_THROW_MESSAGE(ProcessorHarness(*decoder).feed({truncated}).run(), IOError,
                         L"Audio decoder received number of compressed bytes that were not aligned to codec bounded "
                         L"edit unit size.");

    Bytes damaged = stream;
    // The sixth frame is overwritten in full, its header included, while the stream keeps its
    // length. The failure therefore comes from decoding and not from the check for whole frames.
    std::fill(damaged.begin() + 5 * 576, damaged.begin() + 6 * 576, 0x5a);
    const auto failing = stereoDecoder();
    EXPECT_THROW_MESSAGE(ProcessorHarness(*failing).feed({damaged}).run(), IOError,
                         L"Error in IChannel::Execute decoder operation: ");

    const auto aborted = stereoDecoder();
    ProcessorHarness harness(*aborted);
    // The ten whole frames are worked through before the abort: 11520 samples, which are exactly
    // six units of 1920. The 100 bytes left over would be an error at a regular end, but after an
    // abort the outputs just close.
    harness.feed({truncated}).drain();
    aborted->attemptToAbort();
    EXPECT_FALSE(harness.step());
    EXPECT_TRUE(harness.output(0).closed());
    EXPECT_EQ(joined(harness.output(0).units()).size(), 6u * 3840);

    // An input that ends without data is no error: the outputs close without a unit.
    const auto empty = stereoDecoder();
    ProcessorHarness nothing(*empty);
    nothing.run();
    EXPECT_THAT(nothing.output(0).units(), IsEmpty());
    EXPECT_TRUE(nothing.output(1).closed());
}

TEST_F(PellionSoundProcessors, TheDecoderReadsTheEncodersPaddedFramesAtEverySamplingRate)
{
    for (const int samplingRate : {48'000, 44'100, 32'000}) {
        const SoundTrackInfo_ptr pcm = pcmTrack(samplingRate);
        // Two seconds go in as one buffer. Rounding up to whole frames can make the decoded track
        // longer than the tone, so its size is checked as a minimum of two seconds of 2-byte
        // samples.
        const Units encoded = encode(pcm, {tone(440, samplingRate, 2 * samplingRate)});
        ZuvoQPAudioDecoder decoder(emptySession(), L"A1", layer2Track(*pcm), pcm);
        ProcessorHarness harness(decoder);
        harness.feed(encoded).run();
        const Bytes decoded = harness.output().bytes();
        EXPECT_GE(decoded.size(), 4u * samplingRate) << samplingRate;
        EXPECT_EQ(toneOf(samplesOf(decoded), samplingRate), 440) << samplingRate;
    }
}

TEST_F(PellionSoundProcessors, TheDecoderFactoryOffersMonoPCMOfTheSameRate)
{
    const ZuvoQPAudioDecoderFactory factory;
    const SoundTrackInfo_ptr layer2 = layer2Track(*pcmTrack(48'000));
    // No target is given, so the decoder names what it can make: the same mono PCM in two
    // wrappings, in the order checked below.
    const auto offered = factory.capabilities(*layer2, nullptr);
    ASSERT_EQ(offered.size(), 2u);
    std::vector<SoundTrackInfo::SoundEssenceWrapping> wrappings;
    for (const SoundTrackInfo_ptr& track : offered) {
        wrappings.push_back(track->m_soundEssenceWrapping);
        EXPECT_EQ(track->m_channelsCount, 1u);
        EXPECT_EQ(track->m_waveData->m_blockAlign, 2u);
        EXPECT_EQ(track->m_audioSamplingRate, 48'000);
    }
    EXPECT_THAT(wrappings, ElementsAre(SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382,
                                       SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382));

    const SoundTrackInfo_ptr aac = ChainProcessing::EncodingFormatInterpreter::computeTargetSoundTrackInfo(
        *pcmTrack(48'000), L"MPEG-4 AAC LC - 48000/16@96kbps");
    // Another codec, PCM and a sampling rate outside Layer II each leave the factory with nothing
    // to offer. The constructor answers an unsuitable pair with an exception instead.
    EXPECT_THAT(factory.capabilities(*aac, nullptr), IsEmpty());
    EXPECT_THAT(factory.capabilities(*pcmTrack(48'000), nullptr), IsEmpty());
    EXPECT_THAT(factory.capabilities(*layer2Track(*pcmTrack(96'000)), nullptr), IsEmpty());
    EXPECT_THROW_MESSAGE(ZuvoQPAudioDecoder(emptySession(), L"A1", layer2, layer2), OperationNotAllowed,
                         L"not supported for decoding.");
}

} // namespace
} // namespace Vantrel::Processors
