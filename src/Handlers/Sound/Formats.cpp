/*
 * Works out what kind of sound a track holds and how many bytes its samples and edit units take.
 * The encoding is mapped to a family that the kind tests compare, while the wrapping is tested
 * separately, so an ST 331 track can also be PCM. bytesPerSample builds on both, and
 * wholeSampleSize and boundedEditUnitSize build on it, with 0 for a size that cannot be given.
 * Other methods refuse impossible descriptor values, derive Wave header values, price conversions
 * and describe a track as text.
 */
#include "Handlers/SoundTrackInfoHandler.h"

#include "Core/Rates.h"
#include "Kiv/Assert.h"
#include "Kiv/Text.h"

#include <optional>

namespace Vantrel {

namespace {

using enum SoundTrackInfo::SoundEssenceEncoding;
using enum SoundTrackInfo::SoundEssenceWrapping;
using Kiv::Basic::enumToWString;

// An ST 331 element has a header and then 8 channels of 4 bytes for each sample, whatever the track's channel count.
constexpr std::uint32_t aes3ElementHeaderSize = 4;
constexpr std::uint32_t aes3BytesPerSample = 8 * 4;

// Rewrapping costs as much as five differing properties; all seven that are compared cost 70
// together.
constexpr std::uint32_t rewrappingCost = 50;
constexpr std::uint32_t propertyCost = 10;

/// 0 for what a damaged file may give: a negative value or a zero denominator.
std::uint32_t roundedUp(const Rational64& value)
{
    if (value.numerator() <= 0 || value.denominator() == 0)
        return 0;
    // 8008/5, which is 1601.6, gives 8007 / 5 + 1 = 1602, and 1920 gives 1919 + 1 = 1920. This
    // relies on a positive numerator, as integer division truncates toward zero.
    return static_cast<std::uint32_t>((value.numerator() - 1) / value.denominator() + 1);
}

std::uint32_t blockAlign(const SoundTrackInfo& track)
{
    // The stated BlockAlign goes first because it counts padding: two channels of 24 bits in
    // 4-byte containers take 8 bytes, where the bits alone give 6.
    return track.m_waveData ? track.m_waveData->m_blockAlign : track.m_quantizationBits * track.m_channelsCount / 8;
}

/// The sample rate of an MPEG-1 track counts its frames.
std::uint32_t mpegFrameSize(const SoundTrackInfo& track)
{
    const long long kilobitsPerSecond =
        track.m_mpegAudioData ? track.m_mpegAudioData->m_mpegAudioBitrate.value_or(0) : 0;
    // Divides bytes per second by frames per second: 128 kilobits at 44100 / 1152 frames give
    // 16000 / 38.28 = 417.96, so 418. A track without a bit rate gets 0.
    return roundedUp(Rational64(kilobitsPerSecond * 1000, 8) / Rational64(track.m_sampleRate));
}

bool isST382(const SoundTrackInfo& track)
{
    return track.m_soundEssenceWrapping == ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382 ||
           track.m_soundEssenceWrapping == ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382;
}

/// A value is wanted unless it is its type's default: 0, 0/1 or absent.
template <class T>
std::uint32_t propertyDistance(const T& from, const T& to)
{
    return to != T{} && from != to ? propertyCost : 0;
}

std::wstring levelText(std::optional<std::int8_t> level)
{
    // The 8-bit level is promoted to int here, so it prints as a number and not as a character.
    return level ? std::to_wstring(*level) : L"<nullptr>";
}

} // namespace

SoundEssenceEncodingFamily SoundTrackInfoHandler::essenceEncodingFamily(const SoundTrackInfo& track)
{
    // There is no default label, so a compiler can warn of an encoding without a case. The kind
    // tests depend on this mapping, so a new encoding needs its family here.
    switch (track.m_soundEssenceEncoding) {
    case ASSETINFO_SOUNDESSENCEENCODING_ABSTRACT:
    case ASSETINFO_SOUNDESSENCEENCODING_UNKNOWN: return SOUNDESSENCEENCODINGFAMILY_UNKNOWN;
    case ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED:
    case ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_AIFF:
    case ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_LE:
    case ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_BE: return SOUNDESSENCEENCODINGFAMILY_UNCOMPRESSED;
    case ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2:
    case ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER3: return SOUNDESSENCEENCODINGFAMILY_MPEG1;
    case ASSETINFO_SOUNDESSENCEENCODING_MPEG2_AAC_LC:
    case ASSETINFO_SOUNDESSENCEENCODING_MPEG2_AAC_LC_SBR:
    case ASSETINFO_SOUNDESSENCEENCODING_MPEG4_AAC_LC:
    case ASSETINFO_SOUNDESSENCEENCODING_MPEG4_AAC_LC_SBR:
    case ASSETINFO_SOUNDESSENCEENCODING_MPEG4_AAC_SBR_PS: return SOUNDESSENCEENCODINGFAMILY_AAC;
    case ASSETINFO_SOUNDESSENCEENCODING_DOLBY_E: return SOUNDESSENCEENCODINGFAMILY_DOLBY_E;
    }
    // No return follows, so this call is relied on to throw for a value outside the enumeration.
    Kiv::Basic::EnumToStringInvalidValue<SoundTrackInfo::SoundEssenceEncoding>::invalid_wstring(
        track.m_soundEssenceEncoding);
}

bool SoundTrackInfoHandler::isPCMAudio(const SoundTrackInfo& track)
{
    return essenceEncodingFamily(track) == SOUNDESSENCEENCODINGFAMILY_UNCOMPRESSED;
}

bool SoundTrackInfoHandler::isMPEG1Audio(const SoundTrackInfo& track)
{
    return essenceEncodingFamily(track) == SOUNDESSENCEENCODINGFAMILY_MPEG1;
}

bool SoundTrackInfoHandler::isMPEGAACAudio(const SoundTrackInfo& track)
{
    return essenceEncodingFamily(track) == SOUNDESSENCEENCODINGFAMILY_AAC;
}

bool SoundTrackInfoHandler::isDolbyEAudio(const SoundTrackInfo& track)
{
    return essenceEncodingFamily(track) == SOUNDESSENCEENCODINGFAMILY_DOLBY_E;
}

bool SoundTrackInfoHandler::isCompressed(const SoundTrackInfo& track)
{
    return !isPCMAudio(track);
}

bool SoundTrackInfoHandler::isAES3_331(const SoundTrackInfo& track)
{
    return track.m_soundEssenceWrapping == ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331;
}

namespace {

// AES5 and ST 382 name rates from 32 kHz to 192 kHz; these bounds leave room for speech, pull-down and the rates of
// 384 kHz recordings, and refuse only what no sound has.
constexpr std::int64_t lowestSamplingRate = 4000;
constexpr std::int64_t highestSamplingRate = 384000;
/// Of a sample of a 64-bit floating-point channel.
constexpr std::uint32_t largestQuantizationBits = 64;

} // namespace

void SoundTrackInfoHandler::requirePossibleSamplingRate(const Rational32& rate)
{
    // Cross-multiplying in 64 bits avoids both rounding and overflow. The signs are tested first
    // because a negative denominator would turn the comparison round. 48000/1001 is refused, as
    // 48000 is below 4000 * 1001 = 4004000.
    const bool rateIsPossible = rate.numerator() > 0 && rate.denominator() > 0 &&
                                rate.numerator() >= lowestSamplingRate * rate.denominator() &&
                                rate.numerator() <= highestSamplingRate * rate.denominator();
    KIV_ENFORCE(rateIsPossible, InvalidFormat,
                L"A sound descriptor states an AudioSamplingRate of "
                    << rate.numerator() << L"/" << rate.denominator() << L" Hz, where sound runs at "
                    << lowestSamplingRate << L" to " << highestSamplingRate << L" Hz.");
}

void SoundTrackInfoHandler::requirePossibleStatedValues(const SoundTrackInfo& track)
{
    if (track.m_audioSamplingRate.numerator() != 0)
        requirePossibleSamplingRate(track.m_audioSamplingRate);
    KIV_ENFORCE(track.m_quantizationBits <= largestQuantizationBits, InvalidFormat,
                L"A sound descriptor states a QuantizationBits of "
                    << track.m_quantizationBits << L", where samples have " << largestQuantizationBits
                    << L" bits at most.");
    KIV_ENFORCE(track.m_channelsCount <= largestChannelCount, InvalidFormat,
                L"A sound descriptor states a ChannelCount of " << track.m_channelsCount << L", where a track has "
                                                                << largestChannelCount << L" channels at most.");
}

WaveData SoundTrackInfoHandler::constructWaveData(const Rational32& audioSamplingRate, std::uint32_t channelsCount,
                                                  std::uint32_t quantizationBits)
{
    WaveData data;
    data.m_blockAlign = static_cast<std::uint16_t>(channelsCount * quantizationBits / 8);
    // A zero denominator leaves the average at its initial value. 48000 Hz with a BlockAlign of 6
    // gives 288000; the product is formed in 64 bits because a high rate and a large BlockAlign
    // exceed 32.
    if (audioSamplingRate.denominator() != 0) {
        const std::int64_t bytes = std::int64_t{audioSamplingRate.numerator()} * data.m_blockAlign;
        data.m_avgBytesPerSecond = static_cast<std::uint32_t>(bytes / audioSamplingRate.denominator());
    }
    return data;
}

std::uint32_t SoundTrackInfoHandler::bytesPerSample(const SoundTrackInfo& track)
{
    // An ST 331 element has a header and a fixed 8 channels, so the track's own sample size does
    // not describe it. AAC, Dolby E and unknown encodings also end in 0.
    if (isPCMAudio(track))
        return isAES3_331(track) ? 0 : blockAlign(track);
    return isMPEG1Audio(track) ? mpegFrameSize(track) : 0;
}

std::uint32_t SoundTrackInfoHandler::wholeSampleSize(const EssenceTrackInfo& track)
{
    const auto* sound = dynamic_cast<const SoundTrackInfo*>(&track);
    // The PCM test keeps out the frame size that bytesPerSample gives for MPEG-1. A track that is
    // not sound fails the cast and gives 0.
    return sound && isPCMAudio(*sound) ? bytesPerSample(*sound) : 0;
}

std::uint32_t SoundTrackInfoHandler::boundedEditUnitSize(const SoundTrackInfo& track)
{
    const std::uint32_t sampleSize = bytesPerSample(track);
    if (track.m_editRate == 0)
        return 0;

    // Rounding up picks the larger of the alternating counts: 48000 Hz at 30000/1001 gives 1602
    // samples, so 9612 bytes for PCM samples of 6 bytes and 4 + 1602 * 32 = 51268 for an ST 331
    // element.
    const auto perEditUnit = [&](const Rational64& rate) { return roundedUp(rate / Rational64(track.m_editRate)); };
    if (sampleSize != 0)
        return perEditUnit(track.m_sampleRate) * sampleSize;
    // The sample rate of an ST 331 track counts elements, not samples.
    if (isAES3_331(track))
        return aes3ElementHeaderSize + perEditUnit(track.m_audioSamplingRate) * aes3BytesPerSample;
    // Dolby E in an ST 331 wrapping has already been sized as an element above; in other wrappings
    // it is sized by its block size, since bytesPerSample gives 0 for it.
    return isDolbyEAudio(track) ? perEditUnit(track.m_sampleRate) * blockAlign(track) : 0;
}

// The encodings are not compared, and a wrapping costs only when exactly one side is ST 382. Going
// from ST 331 to ST 382 with another edit rate costs 50 + 10 = 60.
std::uint32_t SoundTrackInfoHandler::computeUncompressedDistance(const SoundTrackInfo& from, const SoundTrackInfo& to)
{
    // The two ST 382 wrappings hold the same bytes.
    return (isST382(from) != isST382(to) ? rewrappingCost : 0) +
           propertyDistance(from.m_audioRefLevel, to.m_audioRefLevel) +
           propertyDistance(from.m_referenceAudioAlignmentLevel, to.m_referenceAudioAlignmentLevel) +
           propertyDistance(from.m_waveData, to.m_waveData) + propertyDistance(from.m_editRate, to.m_editRate) +
           propertyDistance(from.m_audioSamplingRate, to.m_audioSamplingRate) +
           propertyDistance(from.m_channelsCount, to.m_channelsCount) +
           propertyDistance(from.m_quantizationBits, to.m_quantizationBits);
}

std::wstring SoundTrackInfoHandler::formatDescription(const SoundTrackInfo& track, const wchar_t* separator)
{
    Kiv::TextBuilder text;
    text << enumToWString(track.m_soundEssenceEncoding);
    text << separator << enumToWString(track.m_soundEssenceWrapping);
    text << separator << track.m_editRate;
    text << separator << track.m_audioSamplingRate << L" kHz";
    text << separator << track.m_quantizationBits << L" bits";
    text << separator << track.m_channelsCount << (track.m_channelsCount > 1 ? L" channels" : L" channel");
    text << separator << L"'" << levelText(track.m_audioRefLevel) << L"' audio ref level";
    text << separator << L"'" << levelText(track.m_referenceAudioAlignmentLevel) << L"' ref audio alignment level";
    return text.str();
}

} // namespace Vantrel
