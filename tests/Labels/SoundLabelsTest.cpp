#include "Kiv/Text.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/EncodingFormatInterpreter.h>
#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>

namespace Vantrel {
namespace {

using namespace TestSupport;
using enum SoundTrackInfo::SoundEssenceWrapping;
using Interpreter = ChainProcessing::EncodingFormatInterpreter;

using SoundLabels = LibraryTest;

SoundTrackInfo sourceOf(std::uint32_t channels,
                        SoundTrackInfo::SoundEssenceWrapping wrapping = ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382)
{
    SoundTrackInfo track = *sampleSoundTrack(1, channels);
    track.m_soundEssenceWrapping = wrapping;
    return track;
}

SoundTrackInfo targetOf(const SoundTrackInfo& source, const wchar_t* label)
{
    return *Interpreter::computeTargetSoundTrackInfo(source, label);
}

/// "encoding, wrapping, channels x bits @ sampling rate", then the bytes or the kilobits of a second.
std::wstring summaryOf(const SoundTrackInfo& track)
{
    return KIV_TEXT(Kiv::Basic::enumToWString(track.m_soundEssenceEncoding)
                    << L", " << Kiv::Basic::enumToWString(track.m_soundEssenceWrapping) << L", "
                    << track.m_channelsCount << L'x' << track.m_quantizationBits << L'@'
                    << track.m_audioSamplingRate.numerator() << L", "
                    << (track.m_waveData ? track.m_waveData->m_avgBytesPerSecond
                                         : track.m_mpegAudioData.value().m_mpegAudioBitrate.value()));
}

TEST_F(SoundLabels, DeriveTheTargetFromTheSource)
{
    SoundTrackInfo stereoLayer2 = sourceOf(2, ASSETINFO_SOUNDESSENCEWRAPPING_MPEG_ST381_2);
    stereoLayer2.m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2;
    const SoundTrackInfo layer3 = targetOf(sourceOf(1), L"MPEG-1 Layer III");
    SoundTrackInfo doubles = targetOf(sourceOf(1), L"PCM Float LE");
    doubles.m_quantizationBits = 64;

    const struct {
        SoundTrackInfo source;
        const wchar_t* label;
        const wchar_t* summary;
    } cases[] = {
        {sourceOf(2, ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382), L"PCM",
         L"Uncompressed, AES-3 ST 382, 2x24@48000, 288000"},
        {sourceOf(0, ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331), L"PCM",
         L"Uncompressed, Wave ST 382, 1x24@48000, 144000"},
        {layer3, L"PCM", L"Uncompressed Float Little Endian, Wave ST 382, 2x16@48000, 192000"},
        {sourceOf(2), L"PCM Float LE", L"Uncompressed Float Little Endian, Wave ST 382, 2x32@48000, 384000"},
        {doubles, L"PCM Float BE", L"Uncompressed Float Big Endian, Wave ST 382, 1x64@48000, 384000"},
        {sourceOf(6), L"MPEG-1 Layer II", L"MPEG-1 Layer II, MPEG ST 381-2, 1x16@48000, 96"},
        {stereoLayer2, L"MPEG-1 Layer II", L"MPEG-1 Layer II, MPEG ST 381-2, 2x24@48000, 192"},
        {sourceOf(1), L"MPEG-1 Layer III", L"MPEG-1 Layer III, MPEG ST 381-2, 2x16@48000, 192"},
        {sourceOf(2), L"MPEG-4 AAC LC - 44100/16@256kbps", L"MPEG-4 AAC LC, MPEG ST 381-2, 2x16@44100, 256"},
        {sourceOf(2), L"MPEG-2 AAC LC", L"MPEG-2 AAC LC, MPEG ST 381-2, 2x24@48000, 192"},
        {sourceOf(6), L"MPEG-2 AAC LC - 48000/24@384kbps", L"MPEG-2 AAC LC, MPEG ST 381-2, 6x24@48000, 384"},
    };
    for (const auto& [source, label, summary] : cases)
        EXPECT_EQ(summaryOf(targetOf(source, label)), summary);

    EXPECT_EQ(layer3.m_sampleRate, MXF::SDK::Templates::Rational32(48'000, 1152));
    EXPECT_EQ(targetOf(layer3, L"PCM").m_sampleRate, 48'000);
    for (const wchar_t* label : {L"PCM", L"PCM Float LE", L"PCM Float BE", L"MPEG-1 Layer II", L"MPEG-1 Layer III"})
        EXPECT_EQ(Interpreter::computeEncodingLabel(targetOf(sourceOf(2), label)), label);
}

TEST_F(SoundLabels, LayerIIIsStereoOnlyWithItsToggleAndST382)
{
    const ScopedFeature stereo(Utilities::Features::KX_MPEG_1_LAYER_II);
    EXPECT_EQ(summaryOf(targetOf(sourceOf(6), L"MPEG-1 Layer II")), L"MPEG-1 Layer II, MPEG ST 381-2, 2x16@48000, 192");
    EXPECT_EQ(targetOf(sourceOf(6, ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331), L"MPEG-1 Layer II").m_channelsCount, 1u);
}

TEST_F(SoundLabels, WrongOnesSayWhatIsWrong)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"PCM - 48000/16@256kbps", L"Unsupported audio encoding label \"PCM - 48000/16@256kbps\"."},
        {L"MPEG-4 AAC LC - ", L"Cannot parse label extension ''. Expected '/'"},
        {L"MPEG-4 AAC LC - 48 000/16@256kbps", L"Expected '/'"},
        {L"MPEG-4 AAC LC - 48000/16-256kbps", L"Expected '@'"},
        {L"MPEG-4 AAC LC - 48000/99999999999@256kbps", L"Expected '@'"},
        {L"MPEG-4 AAC LC - 48000/16@256", L"'48000/16@256'. Expected 'kbps' and EOF"},
        {L"MPEG-4 AAC LC - 48000/16@256kbps ", L"Expected 'kbps' and EOF"},
    };
    for (const auto& [label, message] : cases)
        EXPECT_THROW_MESSAGE(targetOf(sourceOf(2), label), Exceptions::InvalidLabel, message);
}

} // namespace
} // namespace Vantrel
