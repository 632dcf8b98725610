/*
 * Reads and writes the fields of a 24-byte AES3 channel-status block, stored in either bit order.
 * Getters and setters go through `read` and `write`, which turn a byte to least significant bit
 * first when needed, so the masks and code tables exist in one form only. Each `write` ends by
 * renewing the last byte, the check byte. Detection of the bit order builds one block per order
 * from the same bytes and compares what each says with the track.
 */
#include "Utilities/Media/AES3Utils.h"

#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"

#include <boost/crc.hpp>

#include <algorithm>

namespace Vantrel::Utilities::Media {

namespace {

using Field = AES3ChannelStatusDataManipulator::Field;

// The masks within a byte do not overlap, so that writing one field leaves its neighbours intact.
constexpr Field professionalField{0, 0x01};
constexpr Field notLinearPCMField{0, 0x02};
constexpr Field emphasisField{0, 0x1c};
constexpr Field unlockedField{0, 0x20};
constexpr Field frequencyField{0, 0xc0};
constexpr Field auxiliaryBitsField{2, 0x07};
constexpr Field wordLengthField{2, 0x38};

/// Indexed by `AES3EmphasisMode`.
constexpr std::uint8_t emphasisCodes[] = {0x00, 0x04, 0x0c, 0x1c};

/// Indexed by the two bits of the field.
constexpr Rational32 frequencies[] = {0, 44'100, 48'000, 32'000};
// Moves the top two bits down to a table index: 0x80 becomes 2, which is 48000.
constexpr int frequencyShift = 6;

constexpr std::uint8_t auxiliaryBitsCarryAudio = 0x04; ///< Words have up to 24 bits instead of 20.
constexpr std::uint32_t shortestWord = 16;

/// The word-length field, read with its first bit as the highest, counts the bits missing from the longest word.
constexpr int missingBitsShift = 2;
// Code 5 stands for a word of full length, not for one that lacks five bits.
constexpr std::uint32_t fullWordCode = 5;

// Mirrors the bits: 0x01 becomes 0x80, and 0x20 becomes 0x04. Applying it twice gives the byte
// back.
constexpr std::uint8_t reversed(std::uint8_t byte)
{
    std::uint8_t result = 0;
    for (int bit = 0; bit < 8; ++bit)
        result = result << 1 | (byte >> bit & 1);
    return result;
}

template <bool reflected>
std::uint8_t checkByte(const std::uint8_t* block)
{
    boost::crc_optimal<8, 0x1d, 0xff, 0, reflected, reflected> crc;
    // The last byte is left out, as it holds the result.
    crc.process_bytes(block, AES3_CHANNEL_STATUS_DATA_SIZE - 1);
    return crc.checksum();
}

bool describes(const AES3ChannelStatusDataManipulator& block, const SoundTrackInfo& track)
{
    // A frequency of 0 means not indicated and so contradicts no track; a consumer block never
    // fits.
    return block.professionalUse() && block.linearPCM() == SoundTrackInfoHandler::isPCMAudio(track) &&
           (block.samplingFrequency() == 0 || block.samplingFrequency() == track.m_audioSamplingRate);
}

template <class Entry>
std::vector<Entry> entryAlone(const std::vector<Entry>& entries, std::size_t index)
{
    return index < entries.size() ? std::vector<Entry>(1, entries[index]) : std::vector<Entry>();
}

} // namespace

AES3ChannelStatusDataManipulator::AES3ChannelStatusDataManipulator(std::uint8_t channelStatusMode, bool professional)
    : m_channelStatusMode(channelStatusMode)
{
    KIV_ENFORCE(professional, NotImplemented, L"AES3 consumer mode handling is not implemented");
    // The block starts zeroed, so this sets byte 0 to 0x01 and also gives the new block its check
    // byte.
    write(professionalField, professionalField.mask);
}

AES3ChannelStatusDataManipulator::AES3ChannelStatusDataManipulator(const std::uint8_t* channelStatusDataBuffer,
                                                                   std::uint64_t channelStatusDataBufferSize,
                                                                   std::uint8_t channelStatusMode, bool lsbFirst)
    : m_channelStatusMode(channelStatusMode), m_lsbFirst(lsbFirst)
{
    KIV_ENFORCE(channelStatusDataBuffer != nullptr, InvalidValue, L"NULL channel status data buffer is not expected.");
    KIV_ENFORCE(channelStatusDataBufferSize >= AES3_CHANNEL_STATUS_DATA_SIZE, InvalidValue,
                L"Passed channel status data buffer is too small");
    // A longer buffer is accepted, but only its first 24 bytes are used.
    std::copy_n(channelStatusDataBuffer, m_data.size(), m_data.begin());
    // A zero is taken as a block without a check byte and kept until a setter runs. In minimum
    // mode any other value becomes 0.
    if (crcc() != 0)
        updateCRCC();
}

void AES3ChannelStatusDataManipulator::setLSBFirst(bool lsbFirst)
{
    // The reversed check byte is the right one for the reversed block.
    if (lsbFirst != m_lsbFirst)
        std::transform(m_data.begin(), m_data.end(), m_data.begin(), reversed);
    m_lsbFirst = lsbFirst;
}

const std::uint8_t& AES3ChannelStatusDataManipulator::operator[](std::uint64_t index) const
{
    KIV_ENFORCE(index < AES3_CHANNEL_STATUS_DATA_SIZE, IndexOutOfBounds,
                L"Index is out of AES3 channel status data bounds.");
    return m_data[index];
}

bool AES3ChannelStatusDataManipulator::professionalUse() const
{
    return read(professionalField) != 0;
}

bool AES3ChannelStatusDataManipulator::linearPCM() const
{
    return read(notLinearPCMField) == 0;
}

void AES3ChannelStatusDataManipulator::setLinearPCM(bool linearPCM)
{
    write(notLinearPCMField, linearPCM ? 0 : notLinearPCMField.mask);
}

AES3EmphasisMode AES3ChannelStatusDataManipulator::encodedAudioSignalEmphasis() const
{
    static_assert(std::size(emphasisCodes) == Reserved);
    // A pattern missing from the table gives the end pointer, hence index 4, which is `Reserved`;
    // the assertion keeps the two equal. 0x0c gives 2, while 0x08 gives `Reserved`.
    const std::uint8_t* code = std::find(std::begin(emphasisCodes), std::end(emphasisCodes), read(emphasisField));
    return static_cast<AES3EmphasisMode>(code - emphasisCodes);
}

void AES3ChannelStatusDataManipulator::setEncodedAudioSignalEmphasis(AES3EmphasisMode emphasis)
{
    // Must come before the table is indexed, since `Reserved` lies one past its end.
    if (emphasis >= Reserved) {
        KIV_THROW(InvalidValue, L"Cannot encode encoded audio signal emphasis value '0x"
                                    << std::hex << emphasis << L"' value to AES3 channel status data.");
    }
    write(emphasisField, emphasisCodes[emphasis]);
}

bool AES3ChannelStatusDataManipulator::sampleFrequencyLocked() const
{
    return read(unlockedField) == 0;
}

void AES3ChannelStatusDataManipulator::setSampleFrequencyLocked(bool locked)
{
    write(unlockedField, locked ? 0 : unlockedField.mask);
}

std::uint32_t AES3ChannelStatusDataManipulator::quantizationBits() const
{
    if (m_channelStatusMode == AES3_CHANNEL_STATUS_MODE_MINIMUM)
        return 0;
    const std::uint32_t longestWord = read(auxiliaryBitsField) == auxiliaryBitsCarryAudio ? 24 : 20;
    // With 0x20 in the field, the mirrored byte is 0x04 and the code 1, so the word has 19 bits,
    // or 23 if the auxiliary bits carry audio. Code 0 gives the full 20 or 24.
    const std::uint32_t code = reversed(read(wordLengthField)) >> missingBitsShift;
    return code == fullWordCode ? longestWord : longestWord - code;
}

void AES3ChannelStatusDataManipulator::setQuantizationBits(std::uint32_t quantizationBits)
{
    // Returns before the range check, so in minimum mode even a value above 24 is ignored without
    // an exception.
    if (m_channelStatusMode == AES3_CHANNEL_STATUS_MODE_MINIMUM)
        return;
    KIV_ENFORCE(quantizationBits <= 24, InvalidFormat,
                L"AES3 doesn't support carrying data with QuantizationBits greater than 24.");
    const std::uint32_t longestWord = quantizationBits > 20 ? 24 : 20;
    // For 16 bits, 20 - 16 = 4 are missing; shifted that is 0x10, mirrored 0x08. For 22 bits, 24 -
    // 22 = 2 are missing, which gives 0x10. Lengths below 16 store code 0, as full words do.
    const std::uint32_t missingBits = quantizationBits < shortestWord ? 0 : longestWord - quantizationBits;
    write(auxiliaryBitsField, longestWord == 24 ? auxiliaryBitsCarryAudio : 0);
    write(wordLengthField, reversed(missingBits << missingBitsShift));
}

Rational32 AES3ChannelStatusDataManipulator::samplingFrequency() const
{
    // The two-bit field yields 0 to 3, so the index cannot leave the table.
    return frequencies[read(frequencyField) >> frequencyShift];
}

void AES3ChannelStatusDataManipulator::setSamplingFrequency(const Rational32& samplingFrequency)
{
    // 0 is in the table and can be set, which marks the frequency as not indicated.
    const Rational32* frequency = std::find(std::begin(frequencies), std::end(frequencies), samplingFrequency);
    KIV_ENFORCE(frequency != std::end(frequencies), InvalidValue, L"Unsupported sampling frequency value.");
    write(frequencyField, (frequency - frequencies) << frequencyShift);
}

std::uint8_t AES3ChannelStatusDataManipulator::read(Field field) const
{
    const std::uint8_t byte = m_data[field.byte];
    // The whole byte is mirrored before the mask applies, because masks are defined for least
    // significant bit first.
    return (m_lsbFirst ? byte : reversed(byte)) & field.mask;
}

void AES3ChannelStatusDataManipulator::write(Field field, std::uint8_t bits)
{
    // Reading with the inverted mask keeps the other bits: for 0x38 those of 0xc7. `bits` must
    // already lie within the field's mask, or they would spill into neighbouring fields.
    const std::uint8_t byte = read({field.byte, static_cast<std::uint8_t>(~field.mask)}) | bits;
    m_data[field.byte] = m_lsbFirst ? byte : reversed(byte);
    updateCRCC();
}

void AES3ChannelStatusDataManipulator::updateCRCC()
{
    // AES3 itself pairs the two variants with the bit orders the other way round; this library's files have this one.
    if (m_channelStatusMode == AES3_CHANNEL_STATUS_MODE_MINIMUM)
        m_data.back() = 0;
    else
        m_data.back() = m_lsbFirst ? checkByte<false>(m_data.data()) : checkByte<true>(m_data.data());
}

bool AES3Utils::detectChannelStatusBitOrdering(const std::uint8_t* channelStatusDataBuffer,
                                               std::uint64_t channelStatusDataBufferSize,
                                               std::uint8_t channelStatusMode, const SoundTrackInfo& track,
                                               bool& lsbFirst)
{
    // Tries least significant first. Each attempt works on a copy, so the caller's buffer is never
    // altered; a null or short buffer throws from the constructor.
    const auto findOrder = [&](const auto& fits) {
        for (const bool order : {true, false}) {
            if (fits({channelStatusDataBuffer, channelStatusDataBufferSize, channelStatusMode, order})) {
                lsbFirst = order;
                return true;
            }
        }
        return false;
    };
    const auto hasWordLength = [&](const AES3ChannelStatusDataManipulator& block) {
        // The mode is tested because a minimum block reads as 0 bits and would match a track whose
        // word length is 0.
        return channelStatusMode == AES3_CHANNEL_STATUS_MODE_STANDARD &&
               block.quantizationBits() == track.m_quantizationBits;
    };
    const auto hasFormat = [&](const AES3ChannelStatusDataManipulator& block) { return describes(block, track); };
    // Word length is tried in both orders before the format is considered. If byte 2 is 0x00 it
    // reads as 20 bits either way, so a 20-bit track settles on least significant first.
    return findOrder(hasWordLength) || findOrder(hasFormat);
}

AES3Data AES3Utils::rebuildAES3DataForChannel(const AES3Data& data, std::uint32_t channelIndex)
{
    // The two lists are treated separately, so one may come out empty while the other has an
    // entry.
    return {entryAlone(data.m_channelStatusModeVector, channelIndex),
            entryAlone(data.m_fixedChannelStatusDataVector, channelIndex)};
}

} // namespace Vantrel::Utilities::Media
