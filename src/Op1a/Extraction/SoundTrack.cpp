/*
 * Builds a SoundTrackInfo from a file descriptor through two entry points, one for D-10 audio and
 * one that switches on the essence container kind. Each container function first requires the
 * descriptor class it needs, then calls a filler chosen by container and class; the fillers chain
 * from AES3 through wave down to the generic sound properties. They all write to the same track,
 * so a later assignment replaces an earlier one and the order of calls decides the final wrapping
 * and encoding. Kinds that cannot be handled as sound end in an exception instead of a partly
 * filled track.
 */
#include "Op1a/Extraction/SoundTrack.h"

#include "Handlers/SoundTrackInfoHandler.h"
#include "Model/SoundTrackInfo.h"
#include "Op1a/Extraction/MCALabels.h"
#include "Utilities/Media/Labels.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"

namespace Vantrel::Op1a::Extraction {

using namespace Structural;
using namespace Utilities::EssenceUtilities::Labels;
using enum SoundTrackInfo::SoundEssenceEncoding;
using enum SoundTrackInfo::SoundEssenceWrapping;
using MXF::SDK::GenericContainer::RP224UniversalLabels::EssenceContainerKind;
using MXF::SDK::Types::UniversalLabel;
using SoundDescriptor = GenericSoundEssenceDescriptor;

namespace {

struct AACCoding {
    UniversalLabel label;
    SoundTrackInfo::SoundEssenceEncoding encoding;
};

// Pairs each AAC coding label with the encoding to report. aacEncodingOf tries the rows from the
// top under one shared mask, so labels that differ only in bits the mask ignores would all resolve
// to the uppermost of them.
constexpr AACCoding aacCodings[] = {
    {MPEG2_AAC_LC_SOUND_ESSENCE_CODING, ASSETINFO_SOUNDESSENCEENCODING_MPEG2_AAC_LC},
    {MPEG2_AAC_LC_SBR_SOUND_ESSENCE_CODING, ASSETINFO_SOUNDESSENCEENCODING_MPEG2_AAC_LC_SBR},
    {MPEG4_AAC_LC_SOUND_ESSENCE_CODING, ASSETINFO_SOUNDESSENCEENCODING_MPEG4_AAC_LC},
    {MPEG4_AAC_LC_SBR_SOUND_ESSENCE_CODING, ASSETINFO_SOUNDESSENCEENCODING_MPEG4_AAC_LC_SBR},
    {MPEG4_AAC_SBR_PS_SOUND_ESSENCE_CODING, ASSETINFO_SOUNDESSENCEENCODING_MPEG4_AAC_SBR_PS},
};

// A descriptor that states no compression matches nothing. Callers then keep their default
// encoding, except for AAC, where the coding is required beforehand.
bool hasCoding(const SoundDescriptor& descriptor, const UniversalLabel& coding, const UniversalLabel& mask)
{
    const auto stated = descriptor.soundEssenceCompression();
    return stated && compareMasked(*stated, coding, mask);
}

// The descriptors' properties

void fillInInfoFromGenericSoundDescriptor(Context& context, const SoundDescriptor& descriptor, SoundTrackInfo& track)
{
    copyIfPresent(track.m_sampleRate, descriptor.sampleRate());
    // The sampling rate is checked before it is copied, and only when the descriptor states one.
    if (const auto rate = descriptor.audioSamplingRate())
        SoundTrackInfoHandler::requirePossibleSamplingRate(*rate);
    copyIfPresent(track.m_audioSamplingRate, descriptor.audioSamplingRate());
    copyIfPresent(track.m_channelsCount, descriptor.channelCount());
    copyIfPresent(track.m_quantizationBits, descriptor.quantizationBits());
    // Has to follow the copies above, because it examines the values as they now stand in the
    // track.
    SoundTrackInfoHandler::requirePossibleStatedValues(track);
    track.m_audioRefLevel = descriptor.audioRefLevel();
    track.m_referenceImageEditRate = descriptor.referenceImageEditRate();
    track.m_referenceAudioAlignmentLevel = descriptor.referenceAudioAlignmentLevel();
    // Receives the asset as well as the track, which is why the context is passed as non-const
    // down through the fillers.
    checkForMCAData(descriptor, track, context.assetInfo);
}

void fillInInfoFromWaveAudioDescriptor(Context& context, const WAVEAudioEssenceDescriptor& descriptor,
                                       SoundTrackInfo& track)
{
    // A property the descriptor leaves out is recorded as 0, so a 0 here can mean either absent or
    // stated as zero.
    track.m_waveData = WaveData{descriptor.blockAlign().value_or(0), descriptor.avgBps().value_or(0)};
    fillInInfoFromGenericSoundDescriptor(context, descriptor, track);
    // Both values are set whatever compression the descriptor states. Callers that know better
    // must overwrite them after this function returns, as the AES3 filler and the AIFF path do.
    track.m_soundEssenceWrapping = ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382;
    track.m_soundEssenceEncoding = ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;
}

void fillInInfoFromAES3AudioDescriptor(Context& context, const AES3AudioEssenceDescriptor& descriptor,
                                       SoundTrackInfo& track)
{
    // One of the two properties having entries is enough to record both, so either may be empty in
    // the result. With neither, m_aes3Data is not assigned.
    if (descriptor.channelStatusMode.count() > 0 || descriptor.fixedChannelStatusData.count() > 0)
        track.m_aes3Data = AES3Data{descriptor.channelStatusMode(), descriptor.fixedChannelStatusData()};
    fillInInfoFromWaveAudioDescriptor(context, descriptor, track);
    // Replaces the WAV wrapping set by the call above, so an AES3 descriptor gives AES3 wrapping
    // even when it is reached through the Wave container.
    track.m_soundEssenceWrapping = ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382;
    // Has to come after the wave filler, which marks the sound as uncompressed and would otherwise
    // overwrite the Dolby E result.
    if (hasCoding(descriptor, DOLBY_E_SOUND_ESSENCE_CODING, DOLBY_E_SOUND_ESSENCE_CODING_MASK))
        track.m_soundEssenceEncoding = ASSETINFO_SOUNDESSENCEENCODING_DOLBY_E;
}

// Does not choose the encoding: Layer 2, Layer 3 and AAC all pass through here, and each caller
// has already set m_soundEssenceEncoding from the coding label.
void fillInInfoFromMPEGAudioDescriptor(Context& context, const MPEGAudioDescriptor& descriptor, SoundTrackInfo& track)
{
    track.m_soundEssenceWrapping = ASSETINFO_SOUNDESSENCEWRAPPING_MPEG_ST381_2;
    track.m_mpegAudioData = MPEGAudioData{descriptor.mpegAudioBitRate()};
    fillInInfoFromGenericSoundDescriptor(context, descriptor, track);
}

// The containers

void fillInfoForAES3ContainerKind(Context& context, const FileDescriptor& given, SoundTrackInfo& track)
{
    const auto& descriptor = expect<SoundDescriptor>(
        given,
        L"Expecting a GenericSoundEssenceDescriptor or one of its subclasses as the descriptor for an AES3 track");
    // Needed for the generic branch below, whose filler assigns no wrapping. The AES3 filler sets
    // the same value again at its end.
    track.m_soundEssenceWrapping = ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382;
    if (const auto* aes3 = dynamic_cast<const AES3AudioEssenceDescriptor*>(&descriptor))
        fillInInfoFromAES3AudioDescriptor(context, *aes3, track);
    else
        fillInInfoFromGenericSoundDescriptor(context, descriptor, track);
}

void fillInfoForWaveContainerKind(Context& context, const FileDescriptor& given, SoundTrackInfo& track)
{
    const auto& descriptor = expect<SoundDescriptor>(
        given,
        L"Expecting a GenericSoundEssenceDescriptor or one of its subclasses as the descriptor for an Wave track.");
    // AES3 is tested first because its descriptor is also a wave descriptor. In the other order
    // the wave cast would succeed for it too, and its channel status data and AES3 wrapping would
    // be lost.
    if (const auto* aes3 = dynamic_cast<const AES3AudioEssenceDescriptor*>(&descriptor))
        fillInInfoFromAES3AudioDescriptor(context, *aes3, track);
    else if (const auto* wave = dynamic_cast<const WAVEAudioEssenceDescriptor*>(&descriptor))
        fillInInfoFromWaveAudioDescriptor(context, *wave, track);
    else
        fillInInfoFromGenericSoundDescriptor(context, descriptor, track);
}

/// AIFF samples have no container label of their own.
void fillInfoForUnknownContainerKind(Context& context, const FileDescriptor& given, SoundTrackInfo& track)
{
    const auto& descriptor =
        expect<SoundDescriptor>(given, L"Unknown EssenceContainer kind for the Element Item Type signaling Sound.");
    if (hasCoding(descriptor, AIFF_UNCOMPRESSED_SOUND_CODING, GENERIC_UNCOMPRESSED_SOUND_CODING_MASK)) {
        fillInfoForWaveContainerKind(context, descriptor, track);
        // Goes last, because the wave path sets the plain uncompressed encoding for wave and AES3
        // descriptors.
        track.m_soundEssenceEncoding = ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_AIFF;
    }
}

void fillInfoForMPEGESContainerKind(Context& context, const FileDescriptor& given, SoundTrackInfo& track)
{
    const auto& descriptor = expect<MPEGAudioDescriptor>(
        given, L"Expecting a MPEGAudioDescriptor or one of its subclasses for MPEG-ES track.");
    // Anything not recognised as Layer 3, including a descriptor that states no coding, is
    // reported as Layer 2.
    const bool isLayer3 =
        hasCoding(descriptor, MPEG1_LAYER3_SOUND_ESSENCE_CODING, MPEG1_LAYER3_SOUND_ESSENCE_CODING_MASK);
    track.m_soundEssenceEncoding =
        isLayer3 ? ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER3 : ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2;
    fillInInfoFromMPEGAudioDescriptor(context, descriptor, track);
}

SoundTrackInfo::SoundEssenceEncoding aacEncodingOf(const SoundDescriptor& descriptor)
{
    // Without this check a missing coding would match no row, and the error message at the end
    // would dereference an empty optional.
    KIV_ENFORCE(descriptor.soundEssenceCompression(), InvalidValue,
                L"Expecting soundEssenceCompression to be set in MPEGAudioDescriptor for AAC track.");
    for (const auto& [label, encoding] : aacCodings) {
        if (hasCoding(descriptor, label, MPEG_AAC_SOUND_ESSENCE_CODING_MASK))
            return encoding;
    }
    KIV_THROW(InvalidValue, L"Unknown essence encoding - " << descriptor.soundEssenceCompression()->toString());
}

void fillInfoForAACContainerKind(Context& context, const FileDescriptor& given, SoundTrackInfo& track)
{
    const auto& descriptor =
        expect<MPEGAudioDescriptor>(given, L"Expecting a MPEGAudioDescriptor or one of its subclasses for AAC track.");
    track.m_soundEssenceEncoding = aacEncodingOf(descriptor);
    fillInInfoFromMPEGAudioDescriptor(context, descriptor, track);
}

} // namespace

// Wrapping and encoding are constants for D-10, whatever compression the descriptor states. An
// AES3 or wave descriptor is accepted too, but contributes only its generic sound properties.
SoundTrackInfo_ptr processAES3D10Track(Context& context, const FileDescriptor& given)
{
    const auto& descriptor = expect<SoundDescriptor>(
        given, L"Expecting a GenericSoundEssenceDescriptor as the descriptor for a D-10 audio track.");
    auto track = std::make_shared<SoundTrackInfo>();
    track->m_soundEssenceWrapping = ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331;
    track->m_soundEssenceEncoding = ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;
    fillInInfoFromGenericSoundDescriptor(context, descriptor, *track);
    return track;
}

SoundTrackInfo_ptr processGCSoundTrackKind(Context& context, EssenceContainerKind kind,
                                           const FileDescriptor& descriptor)
{
    auto track = std::make_shared<SoundTrackInfo>();
    switch (kind) {
        using enum EssenceContainerKind;
    case Unknown: fillInfoForUnknownContainerKind(context, descriptor, *track); break;
    // The three AAC forms share one path and the kind is not passed on, so the resulting track
    // does not tell them apart.
    case AAC_ADIF:
    case AAC_ADTS:
    case AAC_LATM: fillInfoForAACContainerKind(context, descriptor, *track); break;
    case AES3: fillInfoForAES3ContainerKind(context, descriptor, *track); break;
    case Wave: fillInfoForWaveContainerKind(context, descriptor, *track); break;
    case MPEG_ES: fillInfoForMPEGESContainerKind(context, descriptor, *track); break;
    case ALaw: KIV_THROW(NotImplemented, L"AssetInfo extraction for ALaw is not implemented");
    // Picture kinds are listed so that the message can name the contradiction between the track
    // number and the container label. A kind without a case of its own ends in the default branch.
    case AVCByteStream:
    case AVCNALUnits:
    case D10:
    case MPEG_PES:
    case DV:
    case JPEG2000:
    case Uncompressed:
        KIV_THROW(InvalidFormat, L"Unexpected Video EssenceContainer kind for the Element Item Type signaling Sound: "
                                 L"the track's number makes it a sound element, but its "
                                     << containerNamedBy(descriptor) << L" maps pictures.");
    case MPEG_PS:
    case MPEG_TS:
        KIV_THROW(InvalidFormat,
                  L"Unexpected Compound EssenceContainer kind for the Element Item Type signaling Sound.");
    default: KIV_THROW(NotImplemented, L"EssenceContainerKind: " << kind << L" is not expected.");
    }
    return track;
}

} // namespace Vantrel::Op1a::Extraction
