/*
 * Derives the sound track that a conversion writes from the source track and an encoding label.
 * computeTargetSound copies the sample properties into a new track, passes it to the make function
 * that the label selects, and lets SoundTrackInfoHandler::fix finish it. The make functions read
 * the source to learn what it was and write only to the target. A label that matches none of the
 * fixed ones goes to makeAAC, the only path that parses an extension and the one that refuses
 * unknown labels.
 */
#include "Labels/TargetSound.h"

#include "DataFormats/KXAudioDataFormatManager.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Labels/LabelGrammar.h"
#include "Utilities/FeatureRegistry.h"

#include <Vantrel/EncodingFormatInterpreter.h>
#include <Vantrel/Features.h>

#include <algorithm>

namespace Vantrel::ChainProcessing::EncodingInterpreterHelper {

namespace {

using Encoding = SoundTrackInfo::SoundEssenceEncoding;
using enum SoundTrackInfo::SoundEssenceEncoding;
using enum SoundTrackInfo::SoundEssenceWrapping;

constexpr std::uint32_t floatBits = 32;
constexpr std::uint32_t mpeg1Bits = 16;
// The Layer II rate is multiplied by the channel count, while the Layer III rate below is for the
// whole track.
constexpr std::uint32_t layer2KilobitsPerChannel = 96;
constexpr std::uint32_t layer3Kilobits = 192;

// Decides two things: whether an uncompressed target keeps the source's wrapping, and whether a
// Layer II encode may be stereo.
bool isWrappedPerST382(const SoundTrackInfo& track)
{
    return track.m_soundEssenceWrapping == ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382 ||
           track.m_soundEssenceWrapping == ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382;
}

// Encoding, wrapping and codec data are not copied, so the make function that follows has to set
// them.
SoundTrackInfo_ptr withSamplesOf(const SoundTrackInfo& source)
{
    auto target = std::make_shared<SoundTrackInfo>();
    target->m_editRate = source.m_editRate;
    target->m_sampleRate = source.m_sampleRate;
    target->m_framePreCharge = source.m_framePreCharge;
    target->m_audioSamplingRate = source.m_audioSamplingRate;
    target->m_quantizationBits = source.m_quantizationBits;
    target->m_channelsCount = std::max(source.m_channelsCount, 1u);
    return target;
}

// The target's channels and bits must be final before this call, since the wave data is computed
// from them. That is why makeFloat sets the bits first.
void makeUncompressed(SoundTrackInfo& target, const SoundTrackInfo& source, Encoding encoding)
{
    // Replaces the rate copied from the source, which need not be the audio sampling rate.
    target.m_sampleRate = target.m_audioSamplingRate;
    target.m_soundEssenceEncoding = encoding;
    target.m_soundEssenceWrapping =
        isWrappedPerST382(source) ? source.m_soundEssenceWrapping : ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382;
    target.m_waveData = SoundTrackInfoHandler::constructWaveData(target.m_audioSamplingRate, target.m_channelsCount,
                                                                 target.m_quantizationBits);
}

void makePCM(SoundTrackInfo& target, const SoundTrackInfo& source)
{
    // Under the PCM label a Layer III source becomes little-endian float, and any other source
    // plain uncompressed.
    const bool decodesToFloat = source.m_soundEssenceEncoding == ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER3;
    makeUncompressed(target, source,
                     decodesToFloat ? ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_LE
                                    : ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED);
}

void makeFloat(SoundTrackInfo& target, const SoundTrackInfo& source, Encoding encoding)
{
    // A source that is float already keeps its bits, so 64 stay 64 and only the byte order may
    // change. Anything else becomes 32-bit.
    if (source.m_soundEssenceEncoding != ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_LE &&
        source.m_soundEssenceEncoding != ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_BE)
        target.m_quantizationBits = floatBits;
    makeUncompressed(target, source, encoding);
}

void makeCompressed(SoundTrackInfo& target, Encoding encoding)
{
    target.m_soundEssenceEncoding = encoding;
    target.m_soundEssenceWrapping = ASSETINFO_SOUNDESSENCEWRAPPING_MPEG_ST381_2;
}

void makeLayer2(SoundTrackInfo& target, const SoundTrackInfo& source)
{
    makeCompressed(target, ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2);
    std::uint32_t maxChannels = 2;
    // A Layer II source keeps its own bits and up to two channels. The limits inside apply only
    // when the sound must be encoded anew.
    if (source.m_soundEssenceEncoding != ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2) {
        target.m_quantizationBits = mpeg1Bits;
        // Stereo needs both the feature and an ST 382 source. A source of 6 channels then gives 2,
        // and otherwise 1.
        const bool encodesStereo =
            Utilities::isFeatureActive(Utilities::Features::KX_MPEG_1_LAYER_II) && isWrappedPerST382(source);
        maxChannels = encodesStereo ? 2 : 1;
    }
    target.m_channelsCount = std::min(source.m_channelsCount, maxChannels);
    // Uses the channel count set just above, so the order matters: 2 channels give 192, one gives
    // 96.
    target.m_mpegAudioData = MPEGAudioData{layer2KilobitsPerChannel * target.m_channelsCount};
}

void makeLayer3(SoundTrackInfo& target, const SoundTrackInfo& source)
{
    makeCompressed(target, ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER3);
    // Any source of another encoding becomes 16-bit stereo, a mono one included.
    if (source.m_soundEssenceEncoding != ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER3) {
        target.m_channelsCount = 2;
        target.m_quantizationBits = mpeg1Bits;
    }
    target.m_mpegAudioData = MPEGAudioData{layer3Kilobits};
}

void applyAACExtension(SoundTrackInfo& target, std::wstring_view extension)
{
    std::wstring_view rest = extension;
    // Reads one number and the mark behind it, and shortens `rest` by both, so each call goes on
    // where the one before ended.
    const auto numberBefore = [&](std::wstring_view mark, bool last, const wchar_t* expectation) {
        const std::optional<std::uint32_t> number = takeNumber(rest);
        // The last mark must be all that remains, so text after "kbps" is refused. The earlier
        // marks need only come next.
        if (!number || !(last ? rest == mark : rest.starts_with(mark)))
            KIV_THROW(InvalidLabel, L"Cannot parse label extension '" << extension << L"'. " << expectation);
        rest.remove_prefix(mark.size());
        return *number;
    };
    // The calls must keep the order of the text: "48000/16@256kbps" gives a sampling rate of
    // 48000, then 16 bits, then a rate of 256.
    target.m_audioSamplingRate = static_cast<int>(numberBefore(L"/", /*last=*/false, L"Expected '/'"));
    target.m_quantizationBits = numberBefore(L"@", /*last=*/false, L"Expected '@'");
    target.m_mpegAudioData = MPEGAudioData{numberBefore(L"kbps", /*last=*/true, L"Expected 'kbps' and EOF")};
}

void makeAAC(SoundTrackInfo& target, const std::wstring& label)
{
    const auto [base, extension] = EncodingFormatInterpreter::parseLabel(label);
    if (base != MPEG2_AAC_LABEL && base != MPEG4_AAC_LABEL)
        KIV_THROW(InvalidLabel, L"Unsupported audio encoding label \"" << label << L"\".");

    makeCompressed(target, base == MPEG2_AAC_LABEL ? ASSETINFO_SOUNDESSENCEENCODING_MPEG2_AAC_LC
                                                   : ASSETINFO_SOUNDESSENCEENCODING_MPEG4_AAC_LC);
    // Only 16 and 24 bits come out of this step: 20 becomes 16 and 32 becomes 24. It runs before
    // the extension, whose own number of bits then replaces the result.
    target.m_quantizationBits = target.m_quantizationBits >= 24 ? 24 : 16;
    if (extension)
        applyAACExtension(target, *extension);
    // Called after the extension, so that it sees the rate and bits that the label asks for.
    Processors::KXAudioDataFormatManager::instance()->fillTargetDefaults(target);
}

} // namespace

SoundTrackInfo_ptr computeTargetSound(const SoundTrackInfo& source, const std::wstring& label)
{
    SoundTrackInfo_ptr target = withSamplesOf(source);
    // Labels are compared whole: "PCM" with anything appended falls through to makeAAC, which
    // refuses it because its base is no AAC label.
    if (label == PCM_LABEL)
        makePCM(*target, source);
    else if (label == PCM_FLOAT_LE_LABEL)
        makeFloat(*target, source, ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_LE);
    else if (label == PCM_FLOAT_BE_LABEL)
        makeFloat(*target, source, ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_BE);
    else if (label == MPEG1_LAYER2_LABEL)
        makeLayer2(*target, source);
    else if (label == MPEG1_LAYER3_LABEL)
        makeLayer3(*target, source);
    else
        makeAAC(*target, label);

    SoundTrackInfoHandler::fix(*target, /*checkOnly=*/false);
    return target;
}

} // namespace Vantrel::ChainProcessing::EncodingInterpreterHelper
