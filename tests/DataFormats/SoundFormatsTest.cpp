/*
 * Checks which PCM and coded sound tracks the Kestrix and Pellion managers map onto each other,
 * and whether the Kestrix drivers make and decode real streams. pcmOf builds a PCM track, targetOf
 * derives a coded or float track from it through a label, and such pairs go to createEncodeMapping
 * or createDecodeMapping. A pair that does not fit gives a null mapping from Kestrix, but from
 * Pellion a mapping whose isValid is false. Feature toggles have to be set before a manager is
 * fetched, since one fetched earlier keeps its presets.
 */
#include "DataFormats/KXAudioDataFormatManager.h"
#include "DataFormats/Kestrix/KXDataFormatManagerCommonImpl.h"
#include "DataFormats/Kestrix/SoundNodes.h"
#include "DataFormats/Kestrix/SoundPresets.h"
#include "DataFormats/QPAudioDataFormatManager.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "platform/Codecs/Pellion/Components.h"
#include "tests/DataFormats/Drivers.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/SampleAssets.h"
#include "tests/platform/Codecs/Tones.h"

#include <Vantrel/EncodingFormatInterpreter.h>
#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>

#include <gmock/gmock.h>

#include <thread>

namespace Vantrel::Processors {
namespace {

using namespace CodecHarness;
using namespace Exceptions;
using namespace TestSupport;
using testing::ElementsAre;
using testing::IsEmpty;
namespace Features = Utilities::Features;

// Asks for the instance at each call, because a changed toggle can bring a different manager. A
// test that wants to stay with one manager keeps the reference.
const KXAudioDataFormatManager& kestrix()
{
    return *KXAudioDataFormatManager::instance();
}

SoundTrackInfo pcmOf(std::uint32_t channels, std::uint32_t bits = 16, int rate = 48'000)
{
    SoundTrackInfo track = *sampleSoundTrack(1, channels);
    // Depth and rate are held in the track as well as in its wave data, so both are set from the
    // same arguments. A track in which they differ would describe no real PCM.
    track.m_quantizationBits = bits;
    track.m_sampleRate = track.m_audioSamplingRate = rate;
    track.m_waveData = SoundTrackInfoHandler::constructWaveData(rate, channels, bits);
    return track;
}

// The label chooses the coding, while channel count and sampling rate come from the source. Pairs
// made this way therefore agree in both unless a test changes one of them.
SoundTrackInfo targetOf(const SoundTrackInfo& source, const wchar_t* label)
{
    return *ChainProcessing::EncodingFormatInterpreter::computeTargetSoundTrackInfo(source, label);
}

using KestrixSound = LibraryTest;
using PellionSound = LibraryTest;

// Encodes half a second of tones for each label, checks bit rate, first bytes and probed stream,
// and then decodes the frames again with the track that the encoder filled in.
TEST_F(KestrixSound, EveryLabelEncodesWhatItSaysAndDecodesAgain)
{
    // Both toggles come before the first call of kestrix(), because a manager fetched while Layer
    // III is off does not offer it.
    const ScopedFeature layer2(Features::KX_MPEG_1_LAYER_II);
    const ScopedFeature layer3(Features::KX_MPEG_1_LAYER_III);
    // Labels without a bit rate come to 96 kbit/s a channel in these cases: 96 for one, 192 for
    // two, 576 for six. The second sync byte tells the streams apart: F1 is MPEG-4 AAC, F9 MPEG-2
    // AAC, FD Layer II and FB Layer III.
    const struct {
        const wchar_t* label;
        std::uint32_t channels;
        int rate;
        std::uint32_t kilobits;
        const char* syncWord;
        const char* stream;
    } cases[] = {
        {L"MPEG-4 AAC LC", 2, 48'000, 192, "\xFF\xF1", "aac,48000,2\n"},
        {L"MPEG-4 AAC LC - 48000/16@256kbps", 2, 48'000, 256, "\xFF\xF1", "aac,48000,2\n"},
        {L"MPEG-2 AAC LC", 6, 44'100, 576, "\xFF\xF9", "aac,44100,6\n"},
        {L"MPEG-1 Layer II", 1, 44'100, 96, "\xFF\xFD", "mp2,44100,1\n"},
        {L"MPEG-1 Layer III", 2, 48'000, 192, "\xFF\xFB", "mp3,48000,2\n"},
    };
    for (const auto& [label, channels, rate, kilobits, syncWord, stream] : cases) {
        SCOPED_TRACE(testing::Message() << label);
        const SoundTrackInfo pcm = pcmOf(channels, 16, rate);
        const KXSoundMapping_ptr encoder = kestrix().createEncodeMapping(pcm, targetOf(pcm, label), label);
        const Units frames = transform(encoder, {tones(channels, rate / 2, rate)});
        const SoundTrackInfo coded = *encoder->filledTargetTrackInfo();
        EXPECT_EQ(coded.m_mpegAudioData->m_mpegAudioBitrate, kilobits);
        EXPECT_EQ(frames.at(0).substr(0, 2), syncWord);
        EXPECT_EQ(probe("", joined(frames), "stream=codec_name,sample_rate,channels"), stream);

        const KXSoundMapping_ptr decoder = kestrix().createDecodeMapping(coded, pcm);
        // When the weakest tone is above 0.9, the others are too, so a channel that got lost on
        // the way would show.
        EXPECT_GT(weakestTone(joined(transform(decoder, frames)), channels, rate), 0.9);
        // One edit unit is 1/25 s of 16-bit samples: 48,000 / 25 * 2 channels * 2 bytes = 7680.
        EXPECT_EQ(SoundTrackInfoHandler::boundedEditUnitSize(*decoder->filledTargetTrackInfo()),
                  rate / 25 * channels * 2);
    }
}

TEST_F(KestrixSound, OnlyExactPCMHasAMapping)
{
    const SoundTrackInfo aac = targetOf(pcmOf(2, 24), L"MPEG-4 AAC LC");
    // Derived from the AAC track, so it has the same channels and rate and differs from the PCM
    // tracks in its sample type.
    const SoundTrackInfo floats = targetOf(aac, L"PCM Float LE");
    for (const SoundTrackInfo& wanted : {pcmOf(2, 24), pcmOf(2, 32), floats}) {
        const SoundTrackInfo made = *kestrix().createDecodeMapping(aac, wanted)->filledTargetTrackInfo();
        EXPECT_EQ(made.m_soundEssenceEncoding, wanted.m_soundEssenceEncoding);
        EXPECT_EQ(made.m_waveData, wanted.m_waveData);
        EXPECT_EQ(made.m_framePreCharge, 0);
    }
    // Neither 20-bit samples nor big-endian floats are made by the decoder, and no nearby format
    // is put in their place.
    EXPECT_FALSE(kestrix().createDecodeMapping(aac, pcmOf(2, 20)));
    EXPECT_FALSE(kestrix().createDecodeMapping(aac, targetOf(aac, L"PCM Float BE")));
    EXPECT_TRUE(kestrix().createEncodeMapping(pcmOf(2, 24), aac, L"MPEG-4 AAC LC"));
    // Just the source's rate differs from the case above. An encoder does not resample, so the
    // rates have to be equal.
    EXPECT_FALSE(kestrix().createEncodeMapping(pcmOf(2, 24, 44'100), aac, L"MPEG-4 AAC LC"));
    EXPECT_TRUE(kestrix().queryNativeCompressedTrackInfo(aac));
    EXPECT_FALSE(kestrix().queryNativeCompressedTrackInfo(floats));
    // Thrown while the label is turned into a target, before a manager is asked: there is no bit
    // rate for three channels.
    EXPECT_THROW_MESSAGE(targetOf(pcmOf(3), L"MPEG-2 AAC LC"), NotImplemented,
                         L"Cannot choose bitrate for MPEG version 2, channel count 3 and sampling rate 48000");
}

// The manager taken before the toggle must go on as it was, while a manager fetched afterwards,
// first on another thread and then on this one, knows Layer III.
TEST_F(KestrixSound, FollowsTheTogglesWithoutTakingAManagerFromAnotherThread)
{
    const wchar_t* label = L"MPEG-1 Layer III";
    SoundTrackInfo target = targetOf(pcmOf(2), label);
    const KXAudioDataFormatManager& before = kestrix();
    EXPECT_THAT(before.queryEncodeSourceCapabilities(target, label), IsEmpty());
    EXPECT_THAT(before.queryDecodeTargetCapabilities(target), IsEmpty());

    const ScopedFeature layer3(Features::KX_MPEG_1_LAYER_III);
    // The thread is joined within the statement, so the track and label that it uses by reference,
    // and the toggle, outlive it.
    std::thread([&] { EXPECT_TRUE(kestrix().createEncodeMapping(pcmOf(2), target, label)); }).join();
    EXPECT_THAT(before.queryEncodeSourceCapabilities(target, label), IsEmpty());

    // Layer III allows 160 kbit/s, but the label stands for 192 with two channels at 48 kHz, so
    // target and label no longer agree.
    target.m_mpegAudioData->m_mpegAudioBitrate = 160;
    EXPECT_FALSE(kestrix().createEncodeMapping(pcmOf(2), target, label));
}

// The table of presets is filled on first use. If filling it throws, the entries made so far must
// not pass for a finished table, or labels that were still to come would be missing for good.
TEST_F(KestrixSound, APresetTableThatFailedHalfWayIsBuiltAgain)
{
    class FailingOnce final : public KXDataFormatManagerCommonImpl<SoundTrackInfo> {
        void initializeEncoderPresets(KXPresetMap<SoundTrackInfo>& presets) const override
        {
            // Leaves one entry behind before the failure, so a table kept by mistake would not be
            // empty.
            presets[L"MPEG-1 Layer II"] = {};
            // exchange returns the old value, so the first call sees false and throws, and later
            // calls see true and go on.
            if (!std::exchange(m_failed, true))
                throw std::runtime_error("No choices");
            initializeSoundPresets(presets);
        }
        NIBPtr<codecs::IKXNode> createDFMIdentifyQuery(const SoundTrackInfo&) const override { return nullptr; }

        mutable bool m_failed = false;
    } manager;

    const SoundTrackInfo aac = targetOf(pcmOf(2), L"MPEG-4 AAC LC");
    EXPECT_THROW(manager.createDFMCapabilities(aac, true, L"MPEG-4 AAC LC"), std::runtime_error);
    EXPECT_FALSE(manager.createDFMCapabilities(aac, true, L"MPEG-4 AAC LC").empty());
}

// Reads PCM formats from their four-character codes. The reference track has one channel, so a
// larger channel count in the result must come from the layout code.
TEST(KestrixSoundFormats, AreReadIntoTracksOrRefused)
{
    using namespace codecs;
    const auto read = [](const char(&samples)[5], const char(&layout)[5]) {
        const NIBPtr<IKXNode> format = kxnode();
        kxnode_set<kxfourcc_t>(format->AddChild(node_linear_pcm), lpcm_sample_format, fourcc(samples));
        kxnode_set<kxfourcc_t>(format->AddChild(node_audio_config), acfg_channel_layout, fourcc(layout));
        return createUncompressedSoundTrack(*format, pcmOf(1));
    };
    EXPECT_EQ(read("s32I", "51st")->m_soundEssenceEncoding,
              SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_AIFF);
    // Six channels of four bytes each make 24.
    EXPECT_EQ(read("s32I", "51st")->m_waveData->m_blockAlign, 24);
    EXPECT_FALSE(read("s16p", "stro"));
    // The number in the message is the code itself, with its first letter in the highest byte:
    // 'quad' is 0x71756164, or 1903518052.
    EXPECT_THROW_MESSAGE(read("s16i", "quad"), NotImplemented,
                         L"Given channel layout fourcc code is not implemented: 1903518052.");
}

TEST_F(PellionSound, CodesLayerIIOfOneOrTwoChannelsFrom16Bits)
{
    const QPAudioDataFormatManager& pellion = QPAudioDataFormatManager::instance();
    const SoundTrackInfo mono = targetOf(pcmOf(1), L"MPEG-1 Layer II");
    // Works on a copy of the mono track, so the variations below do not build on one another.
    const auto changed = [&mono](void (*change)(SoundTrackInfo&)) {
        SoundTrackInfo track = mono;
        change(track);
        return track;
    };

    const QPSoundMapping_ptr encoder = pellion.createEncodeMapping(pcmOf(1), mono);
    ASSERT_TRUE(encoder->isValid());
    EXPECT_THAT(encoder->uncompressedChannelIdentifiers(), ElementsAre(2));
    // A Layer II frame holds 1152 samples, 24 ms at 48 kHz. At 96 kbit/s that makes 144 * 96,000 /
    // 48,000 = 288 bytes.
    EXPECT_EQ(parameterOf(*encoder->compressedDataFormat(), Pellion::kCompressedFrameSizeInBytes), 288u);
    EXPECT_EQ(parameterOf(*encoder->compressedDataFormat(), Pellion::kNumSamplesPerFramePerChannel), 1152u);

    const auto stereo = pellion.createDecodeMapping(changed([](auto& track) { track.m_channelsCount = 2; }), pcmOf(1));
    EXPECT_TRUE(stereo->isValid());
    // The wanted PCM has one channel, yet two identifiers come back: the channel count is taken
    // from the coded track.
    EXPECT_THAT(stereo->uncompressedChannelIdentifiers(), ElementsAre(2, 4));

    // Three departures from 16-bit integer PCM at the coded rate: depth, rate and sample type.
    for (const SoundTrackInfo& pcm : {pcmOf(1, 24), pcmOf(1, 16, 44'100), targetOf(mono, L"PCM Float LE")})
        EXPECT_FALSE(pellion.createDecodeMapping(mono, pcm)->isValid());
    for (const SoundTrackInfo& coded :
         {changed([](auto& track) { track.m_channelsCount = 3; }),
          changed([](auto& track) { track.m_mpegAudioData.reset(); }),
          changed([](auto& track) { track.m_audioSamplingRate = 96'000; }), targetOf(pcmOf(1), L"MPEG-4 AAC LC")})
        EXPECT_FALSE(pellion.createDecodeMapping(coded, pcmOf(1))->isValid());

    const SoundTrackInfo fast = changed([](auto& track) { track.m_audioSamplingRate = 88'200; });
    // This rate ends in an exception, unlike 96 kHz above, which gives a mapping that is not
    // valid.
    EXPECT_THROW_MESSAGE(pellion.createDecodeMapping(fast, pcmOf(1))->compressedDataFormat(), NotImplemented,
                         L"Audio sampling rate 88200/1 is not supported.");
}

} // namespace
} // namespace Vantrel::Processors
