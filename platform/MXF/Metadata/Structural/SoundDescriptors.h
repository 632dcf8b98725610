#pragma once

#include "platform/MXF/Metadata/Structural/Descriptors.h"

namespace MXF::SDK::Metadata::Structural {

/// Sound of any coding (ST 377-1, F.5).
class GenericSoundEssenceDescriptor : public FileDescriptor {
public:
    static constexpr std::string_view symbol = "SoundDescriptor";
    using FileDescriptor::FileDescriptor;

    Property<Templates::Rational32> audioSamplingRate{this, "AudioSampleRate"};
    Property<bool> locked{this, "Locked"};
    Property<std::int8_t> audioRefLevel{this, "AudioReferenceLevel"};
    Property<std::uint8_t> electroSpatialFormulation{this, "ElectrospatialFormulation"};
    Property<std::uint32_t> channelCount{this, "ChannelCount"};
    Property<std::uint32_t> quantizationBits{this, "QuantizationBits"};
    Property<std::int8_t> dialNorm{this, "DialNorm"};
    Property<Types::UniversalLabel> soundEssenceCompression{this, "SoundCompression"};
    Property<Templates::Rational32> referenceImageEditRate{this, "ReferenceImageEditRate"};
    Property<std::int8_t> referenceAudioAlignmentLevel{this, "ReferenceAudioAlignmentLevel"};
};

/// PCM as Wave files hold it (ST 382).
class WAVEAudioEssenceDescriptor : public GenericSoundEssenceDescriptor {
public:
    static constexpr std::string_view symbol = "WAVEPCMDescriptor";
    using GenericSoundEssenceDescriptor::GenericSoundEssenceDescriptor;

    Property<std::uint16_t> blockAlign{this, "BlockAlign"};
    Property<std::uint8_t> sequenceOffset{this, "SequenceOffset"};
    Property<std::uint32_t> avgBps{this, "AverageBytesPerSecond"};
    Property<Types::UniversalLabel> channelAssignment{this, "ChannelAssignment"};
};

/// PCM with its AES3 side data (ST 382). The arrays have one item for each channel.
class AES3AudioEssenceDescriptor : public WAVEAudioEssenceDescriptor {
public:
    static constexpr std::string_view symbol = "AES3PCMDescriptor";
    using WAVEAudioEssenceDescriptor::WAVEAudioEssenceDescriptor;

    Property<std::uint8_t> emphasis{this, "Emphasis"};
    Property<std::uint16_t> blockStartOffset{this, "BlockStartOffset"};
    Property<std::uint8_t> auxiliaryBitsMode{this, "AuxBitsMode"};
    ArrayProperty<std::uint8_t> channelStatusMode{this, "ChannelStatusMode"};
    ArrayProperty<Types::DataStream> fixedChannelStatusData{this, "FixedChannelStatusData"};
    ArrayProperty<std::uint8_t> userDataMode{this, "UserDataMode"};
    ArrayProperty<Types::DataStream> fixedUserData{this, "FixedUserData"};
};

/// MPEG audio and AAC (ST 381-2).
class MPEGAudioDescriptor : public GenericSoundEssenceDescriptor {
public:
    static constexpr std::string_view symbol = "MPEGAudioDescriptor";
    using GenericSoundEssenceDescriptor::GenericSoundEssenceDescriptor;

    Property<std::uint32_t> mpegAudioBitRate{this, "MPEGAudioBitRate"};
};

/// A multichannel-audio label (ST 377-4). Labels name each other by their link IDs.
class MCALabelSubDescriptor : public SubDescriptor {
public:
    static constexpr std::string_view symbol = "MCALabelSubDescriptor";
    using SubDescriptor::SubDescriptor;

    Property<Types::UniversalLabel> mcaLabelDictionaryID{this, "MCALabelDictionaryID"};
    Property<Types::UUID> mcaLinkID{this, "MCALinkID"};
    Property<std::wstring> mcaTagSymbol{this, "MCATagSymbol"};
    Property<std::wstring> mcaTagName{this, "MCATagName"};
    Property<std::uint32_t> mcaChannelID{this, "MCAChannelID"};
    Property<std::wstring> mcaTitle{this, "MCATitle"};
    Property<std::wstring> mcaTitleVersion{this, "MCATitleVersion"};
    Property<std::wstring> mcaTitleSubVersion{this, "MCATitleSubVersion"};
    Property<std::wstring> mcaEpisode{this, "MCAEpisode"};
    Property<std::wstring> mcaPartitionKind{this, "MCAPartitionKind"};
    Property<std::wstring> mcaPartitionNumber{this, "MCAPartitionNumber"};
    Property<std::wstring> mcaAudioContentKind{this, "MCAAudioContentKind"};
    Property<std::wstring> mcaAudioElementKind{this, "MCAAudioElementKind"};
    Property<std::string> rfc5646SpokenLanguage{this, "RFC5646SpokenLanguage"};
};

/// The label of one channel.
class AudioChannelLabelSubDescriptor : public MCALabelSubDescriptor {
public:
    static constexpr std::string_view symbol = "AudioChannelLabelSubDescriptor";
    using MCALabelSubDescriptor::MCALabelSubDescriptor;

    Property<Types::UUID> soundfieldGroupLinkID{this, "SoundfieldGroupLinkID"};
};

/// The label of channels that are played together.
class SoundfieldGroupLabelSubDescriptor : public MCALabelSubDescriptor {
public:
    static constexpr std::string_view symbol = "SoundfieldGroupLabelSubDescriptor";
    using MCALabelSubDescriptor::MCALabelSubDescriptor;

    ArrayProperty<Types::UUID> groupOfSoundfieldGroupsLinkID{this, "GroupOfSoundfieldGroupsLinkID"};
};

/// The label of soundfield groups that make up a programme.
class GroupOfSoundfieldGroupsLabelSubDescriptor : public MCALabelSubDescriptor {
public:
    static constexpr std::string_view symbol = "GroupOfSoundfieldGroupsLabelSubDescriptor";
    using MCALabelSubDescriptor::MCALabelSubDescriptor;
};

} // namespace MXF::SDK::Metadata::Structural
