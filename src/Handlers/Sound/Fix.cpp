/*
 * Mends or checks the values of a sound track that follow from one another. fix runs rules that
 * derive a value and replace the stated one, or throw with checkOnly. reconcileWithElement is not
 * part of fix: it measures a stored element against the stated sample size to decide which of two
 * contradicting values is right. For a contradicting track it has to come before fix, since
 * fixWaveData takes the channel count and bit depth as right and overwrites the BlockAlign from
 * them.
 */
#include "Handlers/SoundTrackInfoHandler.h"

#include "Core/Rates.h"
#include "Handlers/TrackInfoHandlerFixer.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Utilities/WarningQueue.h"

#include <cstdint>
#include <vector>

namespace Vantrel {

namespace {

using TrackInfoHandlerFixer::requireValue;

// A track at 48000 Hz therefore has a sample rate of 48000 / 1152 = 125/3 frames per second.
constexpr int samplesPerMPEG1Frame = 1152;
constexpr std::uint32_t bitsPerKilobit = 1000;

/// Samples of 20 and 24 bits may each be padded to a larger container.
bool hasPaddedSamples(const SoundTrackInfo& track)
{
    const auto containersOf = [&](std::uint32_t bytes) {
        return track.m_waveData->m_blockAlign == bytes * track.m_channelsCount;
    };
    // Needs m_waveData, which the callers test first. Two channels of 24 bits may have a
    // BlockAlign of 8 instead of 6; two of 20 bits may have 6 or 8.
    return (track.m_quantizationBits == 24 && containersOf(4)) ||
           (track.m_quantizationBits == 20 && (containersOf(3) || containersOf(4)));
}

/// Whether an element holds whole samples of `blockAlign` bytes, as many as the sampling rate gives `editUnits`; at
/// rates such as 29.97 the count of an edit unit alternates between the two whole numbers around it.
bool holdsSamplesOf(const SoundTrackInfo& track, const SoundTrackInfoHandler::SoundElement& element,
                    std::int64_t editUnits, std::uint64_t blockAlign)
{
    // The size derived from a descriptor is 0 when it states no channels or no bits, and no
    // remainder can be taken by 0.
    if (blockAlign == 0 || element.bytes % blockAlign != 0)
        return false;
    // Within 2^125: the rates are 32-bit and the count of edit units 63-bit.
    using Wide = __int128;
    // Samples are the sampling rate times the edit units over the edit rate. 48000 Hz and one unit
    // at 30000/1001 give 1601.6, so 1601 or 1602 samples pass; with a blockAlign of 6 that is 9606
    // or 9612 bytes. The caller ensures positive rates, which keeps the denominator above 0.
    const Wide numerator = Wide{track.m_audioSamplingRate.numerator()} * element.editRate.denominator() * editUnits;
    const Wide denominator = Wide{track.m_audioSamplingRate.denominator()} * element.editRate.numerator();
    const Wide fewest = numerator / denominator;
    const Wide most = fewest + (numerator % denominator != 0 ? 1 : 0);
    const Wide samples = element.bytes / blockAlign;
    return samples == fewest || samples == most;
}

/// Whether an element holds the samples of the edit units that its track's duration gives, or, for a clip, those of
/// its descriptor's length: a writer of a growing clip may leave the track at the duration that it meant to reach
/// and give the descriptor what it wrote.
bool elementHolds(const SoundTrackInfo& track, const SoundTrackInfoHandler::SoundElement& element,
                  std::uint64_t blockAlign)
{
    // describedEditUnits is -1 where no length is stated, so only a positive one gets the second
    // test.
    return holdsSamplesOf(track, element, element.editUnits, blockAlign) ||
           (element.describedEditUnits > 0 && element.describedEditUnits != element.editUnits &&
            holdsSamplesOf(track, element, element.describedEditUnits, blockAlign));
}

/// A value mended from the essence is worth the host's notice.
void warn(const std::wstring& text)
{
    Utilities::WarningHelper::pushGenericWarning(text);
    VANTREL_LOG_WARN(text);
}

/// Some writers give one entry for all channels.
template <class Entry>
void requireEntryPerChannel(std::vector<Entry>& entries, std::uint32_t channelsCount, const wchar_t* name,
                            bool checkOnly)
{
    // An empty vector, or one with two or more entries, is left as it is, and one entry is right
    // for a single channel.
    if (entries.size() != 1 || channelsCount < 2)
        return;
    if (checkOnly) {
        KIV_THROW(InvalidFormat, L"Found incorrect count of 1 channel in the AES-3 "
                                     << name << L" vector, when there are '" << channelsCount
                                     << L"' channels in the file.");
    }
    VANTREL_LOG_WARN(L"Fixing 'incorrect count of 1 channel in the AES-3 "
                     << name << L" vector extracted from file. Cloning the same value for all other entires of '"
                     << channelsCount << L"' channels in the file.");
    entries.resize(channelsCount, Entry(entries.front()));
}

} // namespace

// No rule reads a value that an earlier one writes, so with checkOnly the order decides only which
// wrong value is reported first.
void SoundTrackInfoHandler::fix(SoundTrackInfo& track, bool checkOnly)
{
    fixSampleRate(track, checkOnly);
    fixWaveData(track, checkOnly);
    fixAES3ChannelStatusModeVector(track, checkOnly);
    fixAES3FixedChannelStatusDataVector(track, checkOnly);
    fixMPEGAudio(track, checkOnly);
}

void SoundTrackInfoHandler::fixSampleRate(SoundTrackInfo& track, bool checkOnly)
{
    if (isMPEG1Audio(track)) {
        requireValue(track.m_sampleRate, track.m_audioSamplingRate / samplesPerMPEG1Frame, "MPEG-1 audio sample rate",
                     checkOnly);
    } else if (isAES3_331(track)) {
        requireValue(track.m_sampleRate, track.m_editRate, "Sound sample rate", checkOnly);
    }
}

void SoundTrackInfoHandler::fixWaveData(SoundTrackInfo& track, bool checkOnly)
{
    // Padded samples are left alone, since the packed size computed below would shrink their
    // BlockAlign, from 8 to 6 for two channels of 24 bits.
    if (!isPCMAudio(track) || !track.m_waveData || hasPaddedSamples(track))
        return;

    const WaveData expected =
        constructWaveData(track.m_audioSamplingRate, track.m_channelsCount, track.m_quantizationBits);
    requireValue(track.m_waveData->m_blockAlign, expected.m_blockAlign, "WaveData::BlockAlign", checkOnly);
    requireValue(track.m_waveData->m_avgBytesPerSecond, expected.m_avgBytesPerSecond, "WaveData::AvgBytesPerSecond",
                 checkOnly);
}

bool SoundTrackInfoHandler::statesContradictingSampleSize(const SoundTrackInfo& track)
{
    if (!isPCMAudio(track) || isAES3_331(track) || !track.m_waveData || track.m_waveData->m_blockAlign == 0)
        return false;
    const std::uint64_t derived = std::uint64_t{track.m_channelsCount} * track.m_quantizationBits / 8;
    return track.m_waveData->m_blockAlign != derived && !hasPaddedSamples(track);
}

void SoundTrackInfoHandler::reconcileWithElement(SoundTrackInfo& track, const std::optional<SoundElement>& element)
{
    if (!isPCMAudio(track) || isAES3_331(track) || !track.m_waveData || track.m_waveData->m_blockAlign == 0)
        return;
    // holdsSamplesOf divides by a product of these rates, so they must be positive; otherwise the
    // element counts as unable to tell.
    const bool told = element && element->bytes != 0 && element->editUnits > 0 &&
                      track.m_audioSamplingRate.numerator() > 0 && track.m_audioSamplingRate.denominator() > 0 &&
                      element->editRate.numerator() > 0 && element->editRate.denominator() > 0;
    const std::uint64_t elementBytes = told ? element->bytes : 0;
    const std::uint64_t stated = track.m_waveData->m_blockAlign;
    const std::uint64_t derived = std::uint64_t{track.m_channelsCount} * track.m_quantizationBits / 8;
    const auto values = [&] {
        return KIV_TEXT(L"BlockAlign of " << stated << L" bytes, ChannelCount of " << track.m_channelsCount
                                          << L" and QuantizationBits of " << track.m_quantizationBits);
    };

    // Agreeing values are tested but not mended, and they pass untested when the element cannot
    // tell.
    if (stated == derived || hasPaddedSamples(track)) {
        if (told && !elementHolds(track, *element, stated)) {
            const std::wstring units =
                element->editUnits == 1 ? L"one edit unit" : KIV_TEXT(element->editUnits << L" edit units");
            KIV_THROW(InvalidFormat, L"A sound element of "
                                         << elementBytes << L" bytes does not hold the samples of " << units << L" at "
                                         << element->editRate << L" that an AudioSamplingRate of "
                                         << track.m_audioSamplingRate << L" Hz and a " << values()
                                         << L" give: the descriptor states a wrong rate or sample size.");
        }
        return;
    }

    // Take 2 channels of 24 bits with a BlockAlign of 4, at 48000 Hz and 25 edit units per second:
    // stated is 4 and derived is 6. One edit unit of 7680 bytes is 1920 samples of 4 bytes, so the
    // bits become 16. One of 11520 bytes is 1920 samples of 6 bytes, so the BlockAlign becomes 6.
    const bool statedHolds = told && elementHolds(track, *element, stated);
    const bool derivedHolds = told && elementHolds(track, *element, derived);
    // Each channel's sample takes whole bytes.
    const bool wholeBytes = track.m_channelsCount != 0 && stated % track.m_channelsCount == 0;
    const std::uint64_t confirmedBits = wholeBytes ? stated / track.m_channelsCount * 8 : 0;
    // Both sizes can fit when a clip's two lengths differ: at the same rates, 1152000 bytes are
    // 150 units of 4-byte samples or 100 units of 6-byte ones. Then neither value is mended and
    // the call throws.
    if (statedHolds && !derivedHolds && wholeBytes) {
        warn(KIV_TEXT(L"A sound descriptor states a " << values() << L"; its elements of " << elementBytes
                                                      << L" bytes hold samples of the BlockAlign, so the "
                                                         L"QuantizationBits become "
                                                      << confirmedBits << L"."));
        track.m_quantizationBits = static_cast<std::uint32_t>(confirmedBits);
        return;
    }
    // The BlockAlign has 16 bits, so the cast would cut a derived size above 65535; such a track
    // is refused instead.
    if (derivedHolds && !statedHolds && derived <= UINT16_MAX) {
        warn(KIV_TEXT(L"A sound descriptor states a " << values() << L"; its elements of " << elementBytes
                                                      << L" bytes hold samples of " << derived
                                                      << L" bytes, so the BlockAlign becomes " << derived << L"."));
        track.m_waveData->m_blockAlign = static_cast<std::uint16_t>(derived);
        return;
    }
    KIV_THROW(InvalidFormat, L"A sound descriptor states a "
                                 << values() << L", which contradict each other, and "
                                 << (told ? KIV_TEXT(L"its elements of " << elementBytes << L" bytes confirm neither.")
                                          : std::wstring(L"its essence cannot tell which holds.")));
}

void SoundTrackInfoHandler::fixAES3ChannelStatusModeVector(SoundTrackInfo& track, bool checkOnly)
{
    // sanitizeAES3Data pairs modes with blocks by index up to the shorter vector, so a single mode
    // would leave the blocks of the other channels untouched.
    if (auto& aes3 = track.m_aes3Data)
        requireEntryPerChannel(aes3->m_channelStatusModeVector, track.m_channelsCount, L"Channel Status Mode",
                               checkOnly);
}

void SoundTrackInfoHandler::fixAES3FixedChannelStatusDataVector(SoundTrackInfo& track, bool checkOnly)
{
    if (auto& aes3 = track.m_aes3Data) {
        requireEntryPerChannel(aes3->m_fixedChannelStatusDataVector, track.m_channelsCount,
                               L"Fixed Channel Status Data", checkOnly);
    }
}

void SoundTrackInfoHandler::fixMPEGAudio(SoundTrackInfo& track, bool checkOnly)
{
    if (!isMPEG1Audio(track) || !track.m_mpegAudioData)
        return;

    // The property counts kilobits, and MPEG-1 audio stays far below a thousand of them: a larger value counts bits.
    std::optional<std::uint32_t>& bitRate = track.m_mpegAudioData->m_mpegAudioBitrate;
    // An absent bit rate compares below any number, so it is not dereferenced. A stated 384000
    // becomes 384.
    if (bitRate >= bitsPerKilobit)
        requireValue(*bitRate, *bitRate / bitsPerKilobit, "MPEG-1 audio bit rate", checkOnly);
}

} // namespace Vantrel
