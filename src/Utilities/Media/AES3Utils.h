#pragma once

#include "Core/Rates.h"
#include "Model/SoundTrackInfo.h"

#include <array>
#include <cstdint>

namespace Vantrel::Utilities::Media {

inline constexpr std::uint64_t AES3_CHANNEL_STATUS_DATA_SIZE = 24;

// The channel-status modes of an AES3 descriptor (ST 382). A minimum block has no word length and no check byte.
inline constexpr std::uint8_t AES3_CHANNEL_STATUS_MODE_MINIMUM = 1;
inline constexpr std::uint8_t AES3_CHANNEL_STATUS_MODE_STANDARD = 2;

enum AES3EmphasisMode : std::uint32_t {
    NotIndicated = 0,
    NoEmphasis_OverrideDisabled = 1,
    Emphasis50_15us_OverrideDisabled = 2,
    CCITTJ17_OverrideDisabled = 3,
    Reserved = 4, ///< Any other pattern; it can be read but not written.
};

/// The channel-status block of one AES3 channel, in either of the two bit orders met in files.
/// Every setter of a field renews the check byte (CRCC); one that throws leaves the block as it was.
class AES3ChannelStatusDataManipulator {
public:
    /// A blank professional block, least significant bit first. A consumer block throws `NotImplemented`.
    AES3ChannelStatusDataManipulator(std::uint8_t channelStatusMode, bool professional);
    /// Copies a block that is in the stated order, and corrects its check byte unless that is 0.
    AES3ChannelStatusDataManipulator(const std::uint8_t* channelStatusDataBuffer,
                                     std::uint64_t channelStatusDataBufferSize, std::uint8_t channelStatusMode,
                                     bool lsbFirst);

    /// Converts the block to that order.
    void setLSBFirst(bool lsbFirst);

    std::uint8_t channelStatusMode() const { return m_channelStatusMode; }
    const std::uint8_t* buffer() const { return m_data.data(); }
    std::uint64_t bufferSize() const { return m_data.size(); }
    const std::uint8_t& operator[](std::uint64_t index) const;
    std::uint8_t crcc() const { return m_data.back(); }

    bool professionalUse() const;
    bool linearPCM() const;
    void setLinearPCM(bool linearPCM);
    AES3EmphasisMode encodedAudioSignalEmphasis() const;
    void setEncodedAudioSignalEmphasis(AES3EmphasisMode emphasis);
    bool sampleFrequencyLocked() const;
    void setSampleFrequencyLocked(bool locked);

    /// In minimum mode the word length reads as 0 and cannot be set. One below 16 bits is stored as not indicated.
    std::uint32_t quantizationBits() const;
    void setQuantizationBits(std::uint32_t quantizationBits);

    /// 32000, 44100, 48000, or 0 for not indicated; setting any other throws `InvalidValue`.
    Rational32 samplingFrequency() const;
    void setSamplingFrequency(const Rational32& samplingFrequency);

    /// Bits of one byte; bit n of AES3 has the weight 1 << n in the mask and in the field's values.
    struct Field {
        std::size_t byte;
        std::uint8_t mask;
    };

private:
    std::uint8_t read(Field field) const;
    void write(Field field, std::uint8_t bits);
    void updateCRCC();

    std::array<std::uint8_t, AES3_CHANNEL_STATUS_DATA_SIZE> m_data{};
    std::uint8_t m_channelStatusMode;
    bool m_lsbFirst = true;
};

namespace AES3Utils {

/// Tells the bit order of a block by what agrees with the track it describes; a tie goes to least significant first.
/// False, with `lsbFirst` untouched, when neither order does.
bool detectChannelStatusBitOrdering(const std::uint8_t* channelStatusDataBuffer,
                                    std::uint64_t channelStatusDataBufferSize, std::uint8_t channelStatusMode,
                                    const SoundTrackInfo& track, bool& lsbFirst);

/// The data of one channel alone. A list that has no entry for that channel comes out empty.
AES3Data rebuildAES3DataForChannel(const AES3Data& data, std::uint32_t channelIndex);

} // namespace AES3Utils
} // namespace Vantrel::Utilities::Media
