/*
 * Checks the AES3 channel status block through its setters, getters and raw bytes, in both bit
 * orders and in two modes. Further tests cover guessing the bit order of a given block from what
 * the track says about its sound, and cutting the data of one channel out of a list. Expected
 * values are literal bytes, so a change in the coding shows even where setter and getter still
 * agree with each other.
 */
#include "Utilities/Media/AES3Utils.h"

#include "tests/Support/ExpectThrow.h"

#include <Vantrel/Exceptions.h>

namespace {

using namespace Vantrel;
using namespace Vantrel::Utilities::Media;
using Block = AES3ChannelStatusDataManipulator;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t minimum = AES3_CHANNEL_STATUS_MODE_MINIMUM;
constexpr std::uint8_t standard = AES3_CHANNEL_STATUS_MODE_STANDARD;

Bytes bytesOf(const Block& block)
{
    return {block.buffer(), block.buffer() + block.bufferSize()};
}

TEST(AES3ChannelStatus, EditingInEitherBitOrderGivesTheSameBlock)
{
    Block lsbFirst(standard, true);
    Block msbFirst = lsbFirst;
    msbFirst.setLSBFirst(false);
    // The second pair is the first with the bits of each byte reversed: 0x01 becomes 0x80, and
    // 0x98 becomes 0x19.
    EXPECT_EQ(Bytes({lsbFirst[0], lsbFirst.crcc(), msbFirst[0], msbFirst.crcc()}), Bytes({0x01, 0x98, 0x80, 0x19}));

    for (Block* block : {&lsbFirst, &msbFirst}) {
        block->setSamplingFrequency(44100);
        block->setEncodedAudioSignalEmphasis(Emphasis50_15us_OverrideDisabled);
        block->setSampleFrequencyLocked(false);
        block->setLinearPCM(false);
        // A refused value must leave the earlier one in place, which the getters below confirm.
        EXPECT_THROW(block->setSamplingFrequency(96000), Exceptions::InvalidValue);
        EXPECT_THROW(block->setEncodedAudioSignalEmphasis(Reserved), Exceptions::InvalidValue);
        EXPECT_EQ(block->samplingFrequency(), 44100);
        EXPECT_EQ(block->encodedAudioSignalEmphasis(), Emphasis50_15us_OverrideDisabled);
    }
    // The initial 0x01 gains 0x02 for non-PCM, 0x0c for the emphasis, 0x20 for the unlocked rate
    // and 0x40 for 44.1 kHz.
    EXPECT_EQ(lsbFirst[0], 0x6f);
    msbFirst.setLSBFirst(true);
    EXPECT_EQ(bytesOf(msbFirst), bytesOf(lsbFirst));
}

TEST(AES3ChannelStatus, CodesWordLengthsExceptInMinimumMode)
{
    // Indexed by word length less 16. From 21 bits on, each code is that of the length four lower
    // plus 0x04: 17 bits give 0x30 and 21 give 0x34.
    const std::uint8_t codes[] = {0x08, 0x30, 0x10, 0x20, 0x00, 0x34, 0x14, 0x24, 0x04};
    Block block(standard, true);
    for (std::uint32_t bits = 16; bits <= 24; ++bits) {
        block.setQuantizationBits(bits);
        EXPECT_EQ(block[2], codes[bits - 16]);
        EXPECT_EQ(block.quantizationBits(), bits);
    }
    EXPECT_THROW(block.setQuantizationBits(32), Exceptions::InvalidFormat);

    Block bare(minimum, true);
    bare.setQuantizationBits(32);
    EXPECT_EQ(Bytes({bare[2], bare.crcc()}), Bytes({0, 0}));
}

TEST(AES3ChannelStatus, DetectsTheBitOrderByWordLengthThenByFormat)
{
    SoundTrackInfo track;
    track.m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;
    track.m_audioSamplingRate = 48000;
    track.m_quantizationBits = 24;
    const auto detect = [&](std::uint8_t mode, Bytes bytes) -> std::optional<bool> {
        // The zero fill lets a case name just the bytes that matter.
        bytes.resize(24);
        bool lsbFirst = false;
        if (!AES3Utils::detectChannelStatusBitOrdering(bytes.data(), bytes.size(), mode, track, lsbFirst))
            return std::nullopt;
        return lsbFirst;
    };
    EXPECT_EQ(detect(standard, {0x00, 0, 0x2c}), true);
    // 0x81 reads the same in both orders, so byte 2 has to decide: 0x20 reversed is 0x04, the code
    // for 24 bits. Minimum mode passes over that byte, and the same input comes out as LSB first.
    EXPECT_EQ(detect(standard, {0x81, 0, 0x20}), false);
    EXPECT_EQ(detect(minimum, {0x81, 0, 0x20}), true);
    EXPECT_EQ(detect(minimum, {0x80}), false);
    // Read LSB first, 0x41 states 44.1 kHz, which contradicts the track's 48 kHz; reversed, it
    // lacks the leading format bit. Neither order fits.
    EXPECT_EQ(detect(standard, {0x41}), std::nullopt);
    EXPECT_THROW(Block(Bytes(23).data(), 23, standard, true), Exceptions::InvalidValue);
}

TEST(AES3ChannelStatus, AChannelBeyondAShortListGetsNoEntry)
{
    // Two channels have a mode but only one has a status block.
    const AES3Data data{{1, 2}, {MXF::SDK::Types::DataStream(Bytes(24, 7))}};
    EXPECT_EQ(AES3Utils::rebuildAES3DataForChannel(data, 0).m_fixedChannelStatusDataVector,
              data.m_fixedChannelStatusDataVector);
    const AES3Data second = AES3Utils::rebuildAES3DataForChannel(data, 1);
    EXPECT_EQ(second.m_channelStatusModeVector, Bytes{2});
    EXPECT_TRUE(second.m_fixedChannelStatusDataVector.empty());
    EXPECT_TRUE(AES3Utils::rebuildAES3DataForChannel(data, 2).m_channelStatusModeVector.empty());
}

} // namespace
