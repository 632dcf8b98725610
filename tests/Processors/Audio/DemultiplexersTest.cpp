/*
 * Exercises the two processors that turn one multichannel sound track into a mono track per
 * channel, one reading ST 331 elements and the other interleaved PCM. The tests build a source
 * track with the helpers, read the output track infos as soon as the processor is constructed, and
 * then push bytes through a ProcessorHarness, in which some outputs are left unconnected. The
 * factories are asked about the same kinds of track, because a source that the constructor refuses
 * must not be offered either.
 */
#include "Handlers/SoundTrackInfoHandler.h"
#include "Model/TrackCast.h"
#include "Processors/Audio/AES3DemultiplexerProcessor.h"
#include "Processors/Audio/PCMDemultiplexerProcessor.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ProcessorHarness.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>

#include <gmock/gmock.h>

namespace Vantrel::Processors {
namespace {

using namespace Exceptions;
using namespace TestSupport;
using testing::ElementsAre;
using testing::IsEmpty;

// The wave data is built anew because sampleSoundTrack is not told the word length, and block
// align and byte rate must agree with the bits set here. Four channels of 24 bits, for example,
// give frames of 12 bytes.
SoundTrackInfo_ptr soundTrack(std::uint32_t trackID, std::uint32_t channels, std::uint32_t bits,
                              SoundTrackInfo::SoundEssenceWrapping wrapping)
{
    const SoundTrackInfo_ptr track = sampleSoundTrack(trackID, channels);
    track->m_soundEssenceWrapping = wrapping;
    track->m_quantizationBits = bits;
    track->m_waveData = SoundTrackInfoHandler::constructWaveData(48'000, channels, bits);
    return track;
}

// Track ID 10 is the base from which the output tracks count up, so four channels become the
// tracks 10 to 13.
SoundTrackInfo_ptr aes3Track(std::uint32_t channels, std::uint32_t bits = 24)
{
    return soundTrack(10, channels, bits, SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331);
}

// The reference does not keep the track alive. It stays valid only while another owner, here the
// processor's output, holds the same track.
const SoundTrackInfo& soundOf(const EssenceTrackInfo_const_ptr& track)
{
    return *qv_track_cast<SoundTrackInfo>(track.get());
}

/// One ST 331 element of one sample, in which channel c holds the 24-bit value 0x0A0B00 + c.
Bytes elementOfOneSample()
{
    // Four header bytes come first and eight 32-bit words follow, 36 bytes in all. Words for eight
    // channels are present even though the track that is fed with this element declares only four.
    Bytes element = {0x00, 0x01, 0x00, 0xFF};
    for (std::uint32_t channel = 0; channel < 8; ++channel) {
        // The sample sits above four low bits that stay zero. Channel 2 gives 0x0A0B02 << 4 =
        // 0x00A0B020, stored low byte first as 20 B0 A0 00, and the splitter has to shift it back
        // to produce 02 0B 0A.
        const std::uint32_t word = (0x0A0B00 + channel) << 4;
        for (int byte = 0; byte < 4; ++byte)
            element.push_back(static_cast<std::uint8_t>(word >> 8 * byte));
    }
    return element;
}

TEST(AES3DemultiplexerProcessor, GivesEachChannelItsOwnMonoTrack)
{
    const SoundTrackInfo_ptr source = aes3Track(4);
    source->m_boundedEditUnitSize = 30'724;
    source->m_channelData.resize(4);
    AES3DemultiplexerProcessor processor(emptySession(), L"Test", {}, source);
    ASSERT_EQ(processor.output()->trackCount(), 4u);
    for (std::uint32_t channel = 0; channel < 4; ++channel) {
        SCOPED_TRACE(channel);
        const SoundTrackInfo& track = soundOf(processor.output()->trackInfo(channel));
        EXPECT_EQ(track.m_trackID, 10 + channel);
        EXPECT_EQ(track.m_channelsCount, 1u);
        EXPECT_EQ(track.m_soundEssenceWrapping, SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382);
        EXPECT_EQ(track.m_waveData->m_blockAlign, 3u);
        // The bound is that of one mono track: 5760 bytes are 1920 samples of three bytes, without
        // the element header and the spare byte of each 32-bit word.
        EXPECT_EQ(track.m_boundedEditUnitSize, 5'760u);
        EXPECT_EQ(track.m_channelData, std::vector{source->m_channelData[channel]});
    }
    EXPECT_THROW_MESSAGE(processor.output()->trackInfo(4), IndexOutOfBounds,
                         L"Requested output track index exceeds existent S331 channel count.");

    ProcessorHarness harness(processor);
    // Channels 1 and 3 get no consumer, and the split must go on without them. Outputs keep their
    // channel numbers, so output 2 still carries channel 2 and does not move up.
    harness.connectOnly({0, 2}).feed({elementOfOneSample()}).run();
    EXPECT_EQ(harness.output(0).bytes(), (Bytes{0x00, 0x0B, 0x0A}));
    EXPECT_EQ(harness.output(2).bytes(), (Bytes{0x02, 0x0B, 0x0A}));
    EXPECT_TRUE(harness.output(0).closed());
    EXPECT_TRUE(harness.output(2).closed());
}

TEST(AES3DemultiplexerProcessor, RefusesWordLengthsAndChannelCountsThatItCannotSplit)
{
    const AES3DemultiplexerFactory factory;
    EXPECT_EQ(factory.capabilities(*aes3Track(2, 16), nullptr).size(), 1u);
    {
        // The capture is confined to this block, so the warning looked for belongs to the 20-bit
        // request and not to the accepted 16-bit one before it.
        const LogCapture log;
        EXPECT_THAT(factory.capabilities(*aes3Track(2, 20), nullptr), IsEmpty());
        EXPECT_TRUE(log.contains(LogCapture::Level::Warn,
                                 L"AES3DemultiplexerProcessor was not used in the SoundProcessingStrategy because of "
                                 L"unsupported source quantization bits: 20."));
    }
    EXPECT_THROW_MESSAGE(AES3DemultiplexerProcessor(emptySession(), L"Test", {}, aes3Track(2, 20)), InvalidFormat,
                         L"QuantizationBits are not yet supported!");
    // These are the counts just outside the possible range, as an element has words for eight
    // channels and zero channels leave nothing to split.
    for (const std::uint32_t channels : {0, 9}) {
        EXPECT_THROW_MESSAGE(AES3DemultiplexerProcessor(emptySession(), L"Test", {}, aes3Track(channels)),
                             InvalidFormat, L"Invalid number of input tracks");
    }
    // Only the wrapping differs from a track that gets an offer, so the refusal can have no other
    // cause.
    const SoundTrackInfo_ptr split = aes3Track(2);
    split->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382;
    EXPECT_THAT(factory.capabilities(*split, nullptr), IsEmpty());
}

TEST(PCMDemultiplexerProcessor, SplitsFramesIntoChannelsAndDropsThoseWithoutASink)
{
    const SoundTrackInfo_ptr source = soundTrack(5, 4, 24, SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382);
    // 1920 frames of four 3-byte samples make 23,040 bytes. Each mono output gets a quarter of
    // that, 5760.
    source->m_boundedEditUnitSize = 23'040;
    // One ID per channel, in channel order: the output of channel 2 must carry 23 alone.
    source->m_physicalSourceTrackIDs = {21, 22, 23, 24};

    const SoundCapabilities offers = PCMDemultiplexerFactory().capabilities(*source, nullptr);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers.front()->m_waveData->m_blockAlign, 3u);
    EXPECT_EQ(offers.front()->m_waveData->m_avgBytesPerSecond, 144'000u);

    PCMDemultiplexerProcessor processor(emptySession(), L"Test", {}, source);
    for (std::uint32_t channel = 0; channel < 4; ++channel) {
        const SoundTrackInfo& track = soundOf(processor.output()->trackInfo(channel));
        EXPECT_EQ(track.m_trackID, 5 + channel);
        EXPECT_EQ(track.m_boundedEditUnitSize, 5'760u);
        EXPECT_EQ(track.m_physicalSourceTrackIDs, std::vector{21 + channel});
    }

    Bytes frames;
    for (std::uint8_t frame = 0; frame < 3; ++frame) {
        // Each sample names its frame and its channel, so a misplaced byte is visible in the
        // result. Three frames of 12 bytes give every channel nine bytes.
        for (std::uint8_t channel = 0; channel < 4; ++channel)
            frames.insert(frames.end(), {frame, channel, 0xEE});
    }
    ProcessorHarness harness(processor);
    // The second unit is empty on purpose. It must come out as an empty unit and not vanish, or
    // the output would have fewer units than the input.
    harness.connectOnly({1, 3}).feed({frames, {}}).run();
    EXPECT_THAT(harness.output(1).units(), ElementsAre(Bytes{0, 1, 0xEE, 1, 1, 0xEE, 2, 1, 0xEE}, Bytes{}));
    EXPECT_EQ(harness.output(3).bytes(), (Bytes{0, 3, 0xEE, 1, 3, 0xEE, 2, 3, 0xEE}));
    EXPECT_TRUE(harness.output(3).closed());

    // The run above has closed the outputs of the first processor, so this case gets its own. 13
    // bytes are one frame of 12 and one byte more, and the unit is refused as a whole.
    PCMDemultiplexerProcessor misaligned(emptySession(), L"Test", {}, source);
    EXPECT_THROW_MESSAGE(ProcessorHarness(misaligned).process({Bytes(13)}), InvalidFormat,
                         L"PCM audio slice of size 13 is not aligned to the block align 12. A unit of PCM holds whole "
                         L"samples of every channel, 12 bytes each.");
}

TEST(PCMDemultiplexerProcessor, RefusesSourcesThatItCannotSplit)
{
    const auto wave = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382;
    const SoundTrackInfo_ptr mono = soundTrack(1, 1, 24, wave);
    const SoundTrackInfo_ptr floats = soundTrack(1, 2, 32, wave);
    floats->m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_LE;
    const SoundTrackInfo_ptr st331 = aes3Track(2);
    // One channel leaves nothing to split, and the other two are not interleaved integer samples.
    // Factory and constructor must agree on each of them.
    for (const SoundTrackInfo_ptr& source : {mono, floats, st331}) {
        EXPECT_THAT(PCMDemultiplexerFactory().capabilities(*source, nullptr), IsEmpty());
        EXPECT_THROW_MESSAGE(PCMDemultiplexerProcessor(emptySession(), L"Test", {}, source), OperationNotAllowed,
                             L"PCMDemultiplexerProcessor doesn't support given source format.");
    }

    const SoundTrackInfo_ptr fewIDs = soundTrack(1, 8, 24, wave);
    // Eight channels need eight IDs, so channels 4 to 7 would be left without one.
    fewIDs->m_physicalSourceTrackIDs = {1, 2, 3, 4};
    EXPECT_THROW_MESSAGE(PCMDemultiplexerProcessor(emptySession(), L"Test", {}, fewIDs), NotEnoughData,
                         L"Input track does not contain sufficient physical track Ids to be assigned to this specific "
                         L"output target track");
    const PCMDemultiplexerProcessor stereo(emptySession(), L"Test", {}, soundTrack(1, 2, 24, wave));
    EXPECT_THROW_MESSAGE(stereo.output()->trackInfo(2), IndexOutOfBounds,
                         L"Requested output track index exceeds existent PCM channel count.");
}

} // namespace
} // namespace Vantrel::Processors
