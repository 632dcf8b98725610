/*
 * Checks the format that EditTrackSoundMezzanine works out for a sound track of an edit list. The
 * tests build a track from clips, construct the mezzanine and read the outcome through format().
 * One constructor takes just the track and merges the formats of its clips; the other also takes a
 * label and optional track parameters. The expected wave sizes follow from channels, sample size
 * and rate, so a merge that updates one field but not its dependants is caught. Refusals are
 * expected from the constructor itself, without a call to format().
 */
#include "EditList/Mezzanine/EditTrackSoundMezzanine.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Model/SoundTrackInfo.h"
#include "PresetsAndOverrides/Parameters.h"
#include "tests/EditList/EditListBuilders.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>

#include <gtest/gtest.h>

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::EditList;
using namespace Vantrel::Exceptions;

namespace {

/// PCM of `channels` at `rate` and `bits`, with the wave sizes that belong to them.
SoundTrackInfo_ptr pcm(int rate, std::uint32_t bits, std::uint32_t channels)
{
    SoundTrackInfo_ptr sound = sampleSoundTrack(1, channels);
    sound->m_sampleRate = sound->m_audioSamplingRate = rate;
    sound->m_quantizationBits = bits;
    // Rebuilt last because block and byte rate depend on all three values; the sizes that came
    // with the sample would not follow the fields changed above.
    sound->m_waveData = SoundTrackInfoHandler::constructWaveData(rate, channels, bits);
    return sound;
}

EditClip_ptr clipPlaying(const SoundTrackInfo_ptr& sound, std::initializer_list<std::uint32_t> channels = {})
{
    // The ID takes the last decimal digit of the sample size, so 16 bits gives "06" and 24 bits
    // gives "04". Clips of equal sample size therefore share an ID even where their rates or
    // channel counts differ.
    return clipOf(describedSource(L"0" + std::to_wstring(sound->m_quantizationBits % 10), sound), 0, 0, 1, channels);
}

void expectWave(const SoundTrackInfo& format, std::uint16_t blockAlign, std::uint32_t bytesPerSecond)
{
    // Stops this helper before the null pointer is read below. A fatal assertion returns from the
    // helper only, so the calling test carries on.
    ASSERT_TRUE(format.m_waveData);
    EXPECT_EQ(format.m_waveData->m_blockAlign, blockAlign);
    EXPECT_EQ(format.m_waveData->m_avgBytesPerSecond, bytesPerSecond);
}

class SoundMezzanine : public LibraryTest {};

} // namespace

TEST_F(SoundMezzanine, MergesToTheGreatestSampleSizeAndRateWithSizesThatAgree)
{
    // The filler in the middle has no sound format and must not disturb the merge; the 24 bits
    // come from the last clip, so looking at the first clip alone would fail.
    const EditTrack_ptr track =
        trackOf(2, 25, {clipPlaying(pcm(48'000, 16, 2)), fillerOf(1), clipPlaying(pcm(48'000, 24, 2))});
    const SoundTrackInfo_ptr merged = EditTrackSoundMezzanine(*track).format();
    EXPECT_EQ(merged->m_quantizationBits, 24u);
    // 2 channels of 3 bytes make a block of 6, and 6 * 48000 is 288000 bytes per second.
    expectWave(*merged, 6, 288'000);
    EXPECT_EQ(merged->m_editRate, MXF::SDK::Templates::Rational<int>(25));

    // A higher rate later on gives sizes of that rate, not of the first clip's.
    const EditTrack_ptr rising = trackOf(2, 25, {clipPlaying(pcm(44'100, 16, 2)), clipPlaying(pcm(48'000, 16, 2))});
    const SoundTrackInfo_ptr risen = EditTrackSoundMezzanine(*rising).format();
    EXPECT_EQ(risen->m_audioSamplingRate, MXF::SDK::Templates::Rational<int>(48'000));
    // 2 channels of 2 bytes make 4, and 4 * 48000 is 192000; the first clip's rate would have
    // given 176400.
    expectWave(*risen, 4, 192'000);

    const SoundTrackInfo_ptr target = EditTrackSoundMezzanine(*track, L"PCM", nullptr).format();
    EXPECT_EQ(target->m_quantizationBits, 24u);
    expectWave(*target, 6, 288'000);
}

TEST_F(SoundMezzanine, CountsTheChannelsThatEachClipPlays)
{
    const SoundTrackInfo_ptr eight = pcm(48'000, 24, 8);
    // The first source has eight channels but the clip plays two of them, so it agrees with the
    // stereo clip. Counting the source's channels would give a block of 24 instead of 6.
    const EditTrack_ptr track = trackOf(2, 25, {clipPlaying(eight, {1, 2}), clipPlaying(pcm(48'000, 24, 2))});
    const SoundTrackInfo_ptr merged = EditTrackSoundMezzanine(*track).format();
    EXPECT_EQ(merged->m_channelsCount, 2u);
    expectWave(*merged, 6, 288'000);
    EXPECT_EQ(EditTrackSoundMezzanine(*track, L"PCM", nullptr).format()->m_channelsCount, 2u);

    // Clip indexes count from zero, so this third clip is the '2' in the message.
    track->appendClip(clipPlaying(pcm(48'000, 24, 3)));
    const std::wstring message =
        L"Invalid edit list sound track having different number of channels in edit clip of index '2'.";
    // Braces matter here: as a statement of its own, the same text with parentheses would declare
    // a pointer named track instead of constructing a mezzanine.
    EXPECT_THROW_MESSAGE(EditTrackSoundMezzanine{*track}, InvalidFormat, message);
    EXPECT_THROW_MESSAGE(EditTrackSoundMezzanine(*track, L"PCM", nullptr), InvalidFormat, message);
}

TEST_F(SoundMezzanine, DifferentEncodingsMergeToPcmAndACompressedLabelGetsAPcmMezzanine)
{
    // The compressed clip comes first, so a merge that merely kept the first clip's encoding,
    // wrapping or MPEG data would fail the checks below.
    SoundTrackInfo_ptr layerTwo = pcm(48'000, 16, 2);
    layerTwo->m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2;
    layerTwo->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_MPEG_ST381_2;
    layerTwo->m_mpegAudioData = MPEGAudioData{384'000};
    layerTwo->m_waveData.reset();
    const EditTrack_ptr track = trackOf(2, 25, {clipPlaying(layerTwo), clipPlaying(pcm(48'000, 24, 2))});
    const SoundTrackInfo_ptr merged = EditTrackSoundMezzanine(*track).format();
    EXPECT_EQ(merged->m_soundEssenceEncoding, SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED);
    EXPECT_EQ(merged->m_soundEssenceWrapping, SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382);
    EXPECT_FALSE(merged->m_mpegAudioData);

    const EditTrack_ptr pcmTrack = trackOf(2, 25, {clipPlaying(pcm(48'000, 24, 2))});
    // The capture has to exist before the mezzanine is constructed, or the logged line would be
    // missed.
    const LogCapture log;
    const SoundTrackInfo_ptr forAac = EditTrackSoundMezzanine(*pcmTrack, L"MPEG-4 AAC LC", nullptr).format();
    EXPECT_TRUE(SoundTrackInfoHandler::isPCMAudio(*forAac));
    EXPECT_EQ(forAac->m_quantizationBits, 24u);
    EXPECT_TRUE(log.contains(Kiv::Log::Level::Info, L"Computed sound track mezzanine format: "));
}

TEST_F(SoundMezzanine, AppliesTheTrackParametersBeforeTheLabel)
{
    auto quantization = std::make_shared<PresetsAndOverrides::SoundTrackInfoModifier>();
    quantization->m_quantizationBits = 16;
    PresetsAndOverrides::TrackParameters parameters;
    parameters.m_trackInfoModifiers.push_back(quantization);
    // The source has 24 bits and the modifier asks for 16; the PCM label must leave the modified
    // value alone.
    const EditTrack_ptr track = trackOf(2, 25, {clipPlaying(pcm(48'000, 24, 2))});
    EXPECT_EQ(EditTrackSoundMezzanine(*track, L"PCM", &parameters).format()->m_quantizationBits, 16u);
}

TEST_F(SoundMezzanine, RefusesTracksWithoutSound)
{
    const EditTrack_ptr fillers = trackOf(2, 25, {fillerOf(1), fillerOf(2)});
    EXPECT_THROW_MESSAGE(EditTrackSoundMezzanine{*fillers}, InvalidFormat,
                         L"EditTrack doesn't have any essence clips.");
    EXPECT_THROW_MESSAGE(EditTrackSoundMezzanine(*fillers, L"PCM", nullptr), InvalidFormat,
                         L"EditTrack doesn't have any essence clips.");
    // With no clips at all the two constructors word their refusal differently, while a track of
    // fillers gets the same message from both.
    const EditTrack_ptr empty = trackOf(2, 25, {});
    EXPECT_THROW_MESSAGE(EditTrackSoundMezzanine{*empty}, InvalidFormat, L"EditTrack doesn't have any essence clips.");
    EXPECT_THROW_MESSAGE(EditTrackSoundMezzanine(*empty, L"PCM", nullptr), InvalidFormat,
                         L"EditTrack doesn't have any clips.");

    const EditTrack_ptr picture = trackOf(2, 25, {clipOf(describedSource(L"01", samplePictureTrack(1)), 0, 0, 1)});
    EXPECT_THROW_MESSAGE(EditTrackSoundMezzanine{*picture}, InvalidFormat,
                         L"Failed to query source SoundTrackInfo from clip 0.");

    // This track is accepted elsewhere with a proper label, so the refusals below come from the
    // label argument.
    const EditTrack_ptr sound = trackOf(2, 25, {clipPlaying(pcm(48'000, 24, 2))});
    EXPECT_THROW_MESSAGE(EditTrackSoundMezzanine(*sound, L"", nullptr), InvalidValue,
                         L"Vantrel requires non-empty Audio Template set to compute sound track mezzanine format.");
    EXPECT_THROW(EditTrackSoundMezzanine(*sound, nullptr, nullptr), InvalidValue);
}
