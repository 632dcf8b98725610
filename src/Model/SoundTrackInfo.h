#pragma once

#include "Model/EssenceTrackInfo.h"
#include "platform/MXF/Types/DataStream.h"
#include "platform/MXF/Types/UUID.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Vantrel {

/// The properties of a wave descriptor.
struct WaveData {
    bool operator==(const WaveData&) const = default;

    std::uint16_t m_blockAlign = 0; ///< The bytes of one sample of all channels.
    std::uint32_t m_avgBytesPerSecond = 0;
};

/// The properties of an MPEG audio descriptor.
struct MPEGAudioData {
    bool operator==(const MPEGAudioData&) const = default;

    std::optional<std::uint32_t> m_mpegAudioBitrate;
};

/// The channel status of an AES3 descriptor. Both lists come from files and may be shorter than the channel count.
struct AES3Data {
    std::vector<std::uint8_t> m_channelStatusModeVector;
    std::vector<MXF::SDK::Types::DataStream> m_fixedChannelStatusDataVector;
};

/// The identity of one audio channel, by which it is followed through the chain.
struct SoundChannelData {
    /// A channel with a fresh UUID.
    SoundChannelData();

    bool operator==(const SoundChannelData&) const = default;

    std::uint64_t trackOrder = 0;   ///< The ordinal of the channel's sound track.
    std::uint64_t channelOrder = 0; ///< The ordinal of the channel across all sound tracks.
    /// For a labelled channel, the link id of its audio-channel label.
    MXF::SDK::Types::UUID channelUUID;
};

/// A track of sound essence: its coding, wrapping, samples and channels.
class SoundTrackInfo final : public EssenceTrackInfo {
public:
    enum SoundEssenceEncoding : std::int32_t {
        ASSETINFO_SOUNDESSENCEENCODING_ABSTRACT = 0,
        ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED = 1,
        ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_AIFF = 2,
        ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_LE = 3,
        ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_BE = 4,
        ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2 = 5,
        ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER3 = 6,
        ASSETINFO_SOUNDESSENCEENCODING_MPEG2_AAC_LC = 7,
        ASSETINFO_SOUNDESSENCEENCODING_MPEG2_AAC_LC_SBR = 8,
        ASSETINFO_SOUNDESSENCEENCODING_MPEG4_AAC_LC = 9,
        ASSETINFO_SOUNDESSENCEENCODING_MPEG4_AAC_LC_SBR = 10,
        ASSETINFO_SOUNDESSENCEENCODING_MPEG4_AAC_SBR_PS = 11,
        ASSETINFO_SOUNDESSENCEENCODING_DOLBY_E = 12,
        ASSETINFO_SOUNDESSENCEENCODING_UNKNOWN = 13,
    };

    enum SoundEssenceWrapping : std::int32_t {
        ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331 = 0,
        ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382 = 1,
        ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382 = 2,
        ASSETINFO_SOUNDESSENCEWRAPPING_MPEG_ST381_2 = 3,
        ASSETINFO_SOUNDESSENCEWRAPPING_UNKNOWN = 4,
    };

    SoundTrackInfo();

    void store(Kiv::ISerializer& serializer) const override;
    void load(const xercesc::DOMElement& element) override;

    SoundTrackInfo_ptr clone() const;
    /// Takes over the fields below; what the base classes hold (identity, rates, file, fillers) stays.
    void copySoundInfoFrom(const SoundTrackInfo& other);

    SoundEssenceWrapping m_soundEssenceWrapping = ASSETINFO_SOUNDESSENCEWRAPPING_UNKNOWN;
    SoundEssenceEncoding m_soundEssenceEncoding = ASSETINFO_SOUNDESSENCEENCODING_UNKNOWN;
    MXF::SDK::Templates::Rational<int> m_audioSamplingRate{0, 1};
    std::uint32_t m_channelsCount = 0;
    std::uint32_t m_quantizationBits = 0;
    /// The dBm that correspond to 0 VU.
    std::optional<std::int8_t> m_audioRefLevel;
    /// The edit rate of the picture with which the sound stays in sync. Not compared.
    std::optional<MXF::SDK::Templates::Rational<int>> m_referenceImageEditRate;
    /// In dBFS. Not compared.
    std::optional<std::int8_t> m_referenceAudioAlignmentLevel;
    /// One entry a channel, or none while the channels are not identified. Not compared.
    std::vector<SoundChannelData> m_channelData;
    std::optional<WaveData> m_waveData;
    std::optional<MPEGAudioData> m_mpegAudioData;
    std::optional<AES3Data> m_aes3Data;

private:
    SoundTrackInfo* doClone() const override;
    bool equals(const TrackInfo& other) const override;
};

} // namespace Vantrel

template <>
const Kiv::Basic::EnumTable<Vantrel::SoundTrackInfo::SoundEssenceEncoding>
    Kiv::Basic::EnumToStringMap<Vantrel::SoundTrackInfo::SoundEssenceEncoding>::s_instance;

template <>
const Kiv::Basic::EnumTable<Vantrel::SoundTrackInfo::SoundEssenceWrapping>
    Kiv::Basic::EnumToStringMap<Vantrel::SoundTrackInfo::SoundEssenceWrapping>::s_instance;
