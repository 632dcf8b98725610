#pragma once

#include "Model/SoundTrackInfo.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Vantrel {

enum SoundEssenceEncodingFamily : std::int32_t {
    SOUNDESSENCEENCODINGFAMILY_UNKNOWN = 0,
    SOUNDESSENCEENCODINGFAMILY_UNCOMPRESSED = 1,
    SOUNDESSENCEENCODINGFAMILY_MPEG1 = 2,
    SOUNDESSENCEENCODINGFAMILY_AAC = 3,
    SOUNDESSENCEENCODINGFAMILY_DOLBY_E = 4,
};

/// The rules about sound tracks. They hold no state and touch only the tracks passed in.
class SoundTrackInfoHandler {
public:
    SoundTrackInfoHandler() = delete;

    static SoundEssenceEncodingFamily essenceEncodingFamily(const SoundTrackInfo& track);
    static bool isPCMAudio(const SoundTrackInfo& track);
    static bool isMPEG1Audio(const SoundTrackInfo& track);
    static bool isMPEGAACAudio(const SoundTrackInfo& track);
    static bool isDolbyEAudio(const SoundTrackInfo& track);
    /// True for all but PCM, so also for an unknown encoding.
    static bool isCompressed(const SoundTrackInfo& track);
    static bool isAES3_331(const SoundTrackInfo& track);

    /// The most channels that a track of any file or target has: what a Wave header can state. Memory is allocated
    /// for each channel, so a count from a file or a preset is held to it before it sizes anything.
    static constexpr std::uint32_t largestChannelCount = UINT16_MAX;

    static WaveData constructWaveData(const MXF::SDK::Templates::Rational32& audioSamplingRate,
                                      std::uint32_t channelsCount, std::uint32_t quantizationBits);
    /// The bytes of one PCM sample of all channels, or of one MPEG-1 frame; 0 when they cannot be given.
    static std::uint32_t bytesPerSample(const SoundTrackInfo& track);
    /// For a track of PCM whose units hold samples alone, the bytes of one sample of all channels, of which each unit
    /// holds a whole number; 0 for any other track.
    static std::uint32_t wholeSampleSize(const EssenceTrackInfo& track);
    /// The bytes of the largest edit unit; 0 when they cannot be given.
    static std::uint32_t boundedEditUnitSize(const SoundTrackInfo& track);

    /// The cost of a conversion; what `to` leaves unset costs nothing.
    static std::uint32_t computeUncompressedDistance(const SoundTrackInfo& from, const SoundTrackInfo& to);
    /// Throws `InvalidFormat`, naming the value, for a sampling rate, sample size or channel count that a file states
    /// and no sound can have: such a value would size the buffers and the output of a job. 0 stands for a value that
    /// a writer left to be filled in later, and passes.
    static void requirePossibleStatedValues(const SoundTrackInfo& track);
    /// Throws `InvalidFormat`, naming the value, for a sampling rate that a descriptor states and no sound has,
    /// 0 among them: a track's sampling rate is known when its first sample is written.
    static void requirePossibleSamplingRate(const MXF::SDK::Templates::Rational32& rate);
    /// An element of a PCM track as it is stored, and the edit units of it that the metadata has it hold: one where
    /// each element holds an edit unit, all of the track's for a clip, and for a clip also those of its descriptor's
    /// length, where it states one.
    struct SoundElement {
        std::uint64_t bytes = 0;
        std::int64_t editUnits = 0;
        MXF::SDK::Templates::Rational32 editRate;
        std::int64_t describedEditUnits = -1;
    };
    /// Whether a PCM track's BlockAlign disagrees with its ChannelCount and QuantizationBits, unless the samples are
    /// padded or the BlockAlign was left unset.
    static bool statesContradictingSampleSize(const SoundTrackInfo& track);
    /// For a PCM track read from a file: where its BlockAlign, ChannelCount and QuantizationBits contradict each other,
    /// keeps the sample size that the element holds and mends the other value, warning the host; with no element to
    /// tell, or one that confirms neither, throws `InvalidFormat` naming them. Where they agree, the element must also
    /// hold the samples that the sampling rate gives its edit units (of a clip, by its track or by its descriptor), or
    /// the descriptor states a wrong rate or size.
    /// A BlockAlign of 0 was left unset and is left to `fixWaveData`.
    static void reconcileWithElement(SoundTrackInfo& track, const std::optional<SoundElement>& element);
    /// One line for logs and messages.
    static std::wstring formatDescription(const SoundTrackInfo& track, const wchar_t* separator = L", ");

    /// Runs the five rules below. With `checkOnly`, the first wrong value throws `InvalidFormat` instead of being
    /// replaced.
    static void fix(SoundTrackInfo& track, bool checkOnly);
    static void fixSampleRate(SoundTrackInfo& track, bool checkOnly);
    static void fixWaveData(SoundTrackInfo& track, bool checkOnly);
    static void fixAES3ChannelStatusModeVector(SoundTrackInfo& track, bool checkOnly);
    static void fixAES3FixedChannelStatusDataVector(SoundTrackInfo& track, bool checkOnly);
    static void fixMPEGAudio(SoundTrackInfo& track, bool checkOnly);

    /// Brings the channel-status blocks into the configured bit order and into agreement with the track, and gives
    /// an AES3-wrapped track without any the minimum ones. A block that cannot be understood stays as it is.
    static void sanitizeAES3Data(SoundTrackInfo& track);
};

} // namespace Vantrel
