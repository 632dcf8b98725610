/*
 * Checks the sound rules of SoundTrackInfoHandler on tracks built in memory, with no media file.
 * `sound` and `wave` make a valid track, each test then spoils or changes a few of its fields, and
 * the handler must repair it, refuse it with InvalidFormat or compute a value from it. The
 * expected numbers follow from the sample track: 25 edit units a second, 48,000 samples a second,
 * 24 bits and, unless a test asks otherwise, 2 channels. The channel status tests also depend on a
 * configured bit order, which they set for one pass of their loop at a time.
 */
#include "Core/Rates.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>

#include <gmock/gmock.h>

#include <tuple>
#include <vector>

namespace {

using namespace Vantrel;
using Handler = SoundTrackInfoHandler;
using Exceptions::InvalidFormat;
using MXF::SDK::Types::DataStream;

// Copies the sample track and replaces its encoding and wrapping with those that the two texts
// name. All else stays as in the sample, so a change to the sample's rates or sample size shifts
// the numbers expected below.
SoundTrackInfo sound(const wchar_t* encoding, const wchar_t* wrapping, std::uint32_t channels = 2)
{
    SoundTrackInfo track = *TestSupport::sampleSoundTrack(1, channels);
    track.m_soundEssenceEncoding = Kiv::Basic::wstringToEnum<SoundTrackInfo::SoundEssenceEncoding>(encoding);
    track.m_soundEssenceWrapping = Kiv::Basic::wstringToEnum<SoundTrackInfo::SoundEssenceWrapping>(wrapping);
    return track;
}

SoundTrackInfo wave()
{
    return sound(L"Uncompressed", L"Wave ST 382");
}

// A channel status block with its first and third bytes given and the rest zero. `resize` pads to
// 24 bytes by default; a size of 3 leaves a block cut off right after the third byte.
DataStream block(std::uint8_t firstByte, std::uint8_t thirdByte = 0, std::size_t size = 24)
{
    std::vector<std::uint8_t> bytes{firstByte, 0, thirdByte};
    bytes.resize(size);
    return DataStream(bytes);
}

std::string bitOrdering(const std::string& order)
{
    return "<SoundProcessing><AES3ChannelStatusBitOrdering>" + order +
           "</AES3ChannelStatusBitOrdering></SoundProcessing>";
}

// At 25 Hz an edit unit holds 48,000 / 25 = 1920 samples of 2 x 3 bytes. At 29.97 Hz it holds
// 1601.6 on average, so the bound takes 1602. ST 331 has 4 bytes of header and then 8 slots of 4
// bytes for each sample, whatever the channel count. A Layer II frame lasts 1152 samples, or 24
// ms, which is 768 bytes at 256 kb/s, and 40 ms need two of them. The result is 0 where no bound
// is given.
TEST(SoundFormats, AFixedTrackBoundsItsEditUnits)
{
    SoundTrackInfo ntsc = wave();
    ntsc.m_editRate = Core::RATE_2997;
    SoundTrackInfo mpeg = sound(L"MPEG-1 Layer II", L"MPEG ST 381-2");
    mpeg.m_mpegAudioData = MPEGAudioData{256'000};
    SoundTrackInfo noRate = wave();
    noRate.m_editRate = 0;
    SoundTrackInfo damaged = wave();
    // A rate with a zero denominator has to pass through both `fix` and the size calculation
    // without an exception.
    damaged.m_sampleRate = damaged.m_audioSamplingRate = {48'000, 0};

    std::pair<SoundTrackInfo, std::uint32_t> cases[] = {
        {wave(), 1920 * 6},
        {ntsc, 1602 * 6},
        {sound(L"Uncompressed", L"AES-3 ST 331"), 4 + 1920 * 32},
        {sound(L"Dolby E", L"AES-3 ST 382"), 1920 * 6},
        {mpeg, 2 * 768},
        {sound(L"MPEG-1 Layer III", L"MPEG ST 381-2"), 0},
        {sound(L"MPEG-4 AAC LC", L"MPEG ST 381-2"), 0},
        {noRate, 0},
        {damaged, 0},
    };
    for (auto& [track, expected] : cases) {
        Handler::fix(track, false);
        EXPECT_EQ(Handler::boundedEditUnitSize(track), expected) << Handler::formatDescription(track);
    }
}

TEST(SoundFormats, DistanceCountsOnlyWhatIsWanted)
{
    EXPECT_EQ(Handler::computeUncompressedDistance(sound(L"Uncompressed", L"AES-3 ST 382"), wave()), 0u);
    EXPECT_EQ(Handler::computeUncompressedDistance(sound(L"Uncompressed", L"AES-3 ST 331"), wave()), 50u);

    // The second argument is what is wanted. Here it asks for 6 channels and a reference level,
    // where `wave()` has 2 channels and no level, and 20 is the whole distance.
    SoundTrackInfo wanted;
    wanted.m_soundEssenceWrapping = wave().m_soundEssenceWrapping;
    wanted.m_channelsCount = 6;
    // Zero is a level that is set, unlike the absent one that the description prints as
    // '<nullptr>'.
    wanted.m_audioRefLevel = 0;
    EXPECT_EQ(Handler::computeUncompressedDistance(wave(), wanted), 20u);
}

TEST(SoundFormats, Description)
{
    SoundTrackInfo track = wave();
    track.m_referenceAudioAlignmentLevel = -20;
    EXPECT_EQ(Handler::formatDescription(track), L"Uncompressed, Wave ST 382, 25/1, 48000/1 kHz, 24 bits, 2 channels, "
                                                 L"'<nullptr>' audio ref level, '-20' ref audio alignment level");
}

TEST(SoundFix, WaveDataMustMatchTheSamplesUnlessTheyArePadded)
{
    // Each row holds the bits, then block align and bytes per second as given and as expected.
    // Stereo at 24 bits takes 6 bytes, and 48,000 x 6 = 288,000. A block of 8 is kept as 24 bits
    // padded to 4 bytes, and its rate of 1 is left alone too. For 16 bits, 4 bytes a sample do not
    // pass as padding, so 8 becomes 4.
    const std::tuple<std::uint32_t, WaveData, WaveData> cases[] = {
        {24, {7, 0}, {6, 288'000}},
        {24, {8, 1}, {8, 1}},
        {20, {6, 1}, {6, 1}},
        {16, {8, 0}, {4, 192'000}},
    };
    for (const auto& [bits, given, fixed] : cases) {
        SoundTrackInfo track = wave();
        track.m_quantizationBits = bits;
        track.m_waveData = given;
        Handler::fix(track, false);
        EXPECT_EQ(track.m_waveData, fixed) << bits << " bits in " << given.m_blockAlign << " bytes";
    }
}

/// Stereo at 48 kHz in frames of 29.97 Hz, each of which holds 1601 or 1602 samples, or in one clip of 1000 frames,
/// which holds 1,601,600 samples.
TEST(SoundFix, TheElementsDecideBetweenContradictingSampleSizes)
{
    constexpr std::int64_t frame = 1;
    constexpr std::int64_t clip = 1000;
    // The element's bytes divided by its samples show which statement holds. With 24 bits in a
    // block of 4, an element of 1602 x 4 bytes proves the block right, and the bits become 16.
    // With 16 bits in a block of 6, 1601 x 4 proves the bits right, and 1601 x 6 the block. A
    // contradiction with no element to settle it is refused, while a block of 0 states nothing and
    // is kept. A clip must match its 1,601,600 samples exactly: two more are refused.
    const struct {
        std::uint32_t bits;
        std::uint16_t blockAlign;
        std::uint64_t elementBytes; ///< 0 where no element tells.
        std::int64_t editUnits;     ///< That the element holds.
        std::uint32_t keptBits;     ///< 0 where the track is refused.
        std::uint16_t keptBlockAlign;
    } cases[] = {
        {16, 4, 1601 * 4, frame, 16, 4},   {16, 4, 1602 * 4, frame, 16, 4},   {16, 4, 0, frame, 16, 4},
        {24, 8, 1602 * 8, frame, 24, 8},   {24, 4, 1602 * 4, frame, 16, 4},   {16, 6, 1601 * 4, frame, 16, 4},
        {16, 6, 1601 * 6, frame, 24, 6},   {16, 4, 1600 * 4, frame, 0, 0},    {16, 4, 1603 * 4, frame, 0, 0},
        {24, 4, 0, frame, 0, 0},           {24, 5, 1602 * 5, frame, 0, 0},    {24, 5, 1602 * 3, frame, 0, 0},
        {24, 0, 1602 * 4, frame, 24, 0},   {16, 4, 1601600 * 4, clip, 16, 4}, {24, 4, 1601600 * 4, clip, 16, 4},
        {16, 6, 1601600 * 4, clip, 16, 4}, {16, 4, 1601602 * 4, clip, 0, 0},  {16, 4, 1602 * 4, clip, 0, 0},
    };
    for (const auto& [bits, blockAlign, elementBytes, editUnits, keptBits, keptBlockAlign] : cases) {
        SCOPED_TRACE(::testing::Message() << bits << " bits in " << blockAlign << " bytes, element of " << elementBytes
                                          << " bytes and " << editUnits << " edit units");
        SoundTrackInfo track = wave();
        track.m_editRate = {30000, 1001};
        track.m_audioSamplingRate = {48000, 1};
        track.m_quantizationBits = bits;
        track.m_waveData = WaveData{blockAlign, 0};
        std::optional<Handler::SoundElement> element;
        // Without bytes the optional stays empty, so the handler has only the track's own fields
        // to go by.
        if (elementBytes != 0)
            element = Handler::SoundElement{elementBytes, editUnits, track.m_editRate};
        if (keptBits == 0) {
            EXPECT_THROW(Handler::reconcileWithElement(track, element), InvalidFormat);
            continue;
        }
        Handler::reconcileWithElement(track, element);
        EXPECT_EQ(track.m_quantizationBits, keptBits);
        EXPECT_EQ(track.m_waveData->m_blockAlign, keptBlockAlign);
    }
}

/// Mono at 48 kHz in one clip of 96,000 samples of 3 bytes, counted in samples as atoms count them or in frames of
/// 25 Hz, whose track states the duration of the clip or twice that, as a writer of a growing clip leaves the duration
/// that it meant to reach, and whose descriptor states the length of the clip, twice that or none.
TEST(SoundFix, AClipHoldsTheSamplesThatItsTrackOrItsDescriptorStates)
{
    constexpr std::int64_t none = -1;
    // The clip always has 288,000 bytes. A track of 192,000 units would give 1.5 bytes a sample,
    // so it passes only where the descriptor's 96,000 gives 3. At 25 Hz, 50 units are 2 s and
    // again 96,000 samples. Bits and block that agree on 2 bytes are refused, not corrected to 3.
    const struct {
        MXF::SDK::Templates::Rational32 editRate;
        std::int64_t trackUnits;
        std::int64_t describedUnits;
        std::uint32_t bits;
        std::uint16_t blockAlign;
        std::uint32_t keptBits; ///< 0 where the track is refused.
    } cases[] = {
        {{48000, 1}, 96'000, none, 24, 3, 24},
        {{48000, 1}, 192'000, 96'000, 24, 3, 24},
        {{48000, 1}, 192'000, none, 24, 3, 0},
        {{48000, 1}, 192'000, 192'000, 24, 3, 0},
        {{48000, 1}, 96'000, 96'000, 16, 2, 0},
        {{48000, 1}, 192'000, 96'000, 16, 2, 0},
        {{48000, 1}, 192'000, 96'000, 16, 3, 24},
        {{48000, 1}, 192'000, none, 16, 3, 0},
        {{25, 1}, 100, 50, 24, 3, 24},
        {{25, 1}, 100, none, 24, 3, 0},
        {{25, 1}, 50, 50, 16, 2, 0},
    };
    for (const auto& [editRate, trackUnits, describedUnits, bits, blockAlign, keptBits] : cases) {
        SCOPED_TRACE(::testing::Message()
                     << trackUnits << " edit units at " << editRate.numerator() << "/" << editRate.denominator() << " ("
                     << describedUnits << " by the descriptor), " << bits << " bits in " << blockAlign << " bytes");
        SoundTrackInfo track = sound(L"Uncompressed", L"Wave ST 382", 1);
        track.m_editRate = editRate;
        track.m_audioSamplingRate = {48000, 1};
        track.m_quantizationBits = bits;
        track.m_waveData = WaveData{blockAlign, 0};
        const Handler::SoundElement clip{96'000 * 3, trackUnits, editRate, describedUnits};
        if (keptBits == 0) {
            EXPECT_THROW(Handler::reconcileWithElement(track, clip), InvalidFormat);
            continue;
        }
        Handler::reconcileWithElement(track, clip);
        EXPECT_EQ(track.m_quantizationBits, keptBits);
        // The track is mono, so the block is one sample of 3 bytes in each row that is accepted.
        EXPECT_EQ(track.m_waveData->m_blockAlign, 3);
    }
}

TEST(SoundFix, OneChannelStatusEntryServesAllChannels)
{
    SoundTrackInfo track = sound(L"Uncompressed", L"AES-3 ST 331", 8);
    track.m_aes3Data = AES3Data{{2}, {block(0x01)}};
    EXPECT_THROW_MESSAGE(Handler::fix(track, true), InvalidFormat, L"Expected value '25/1'.");
    // The strict call stops at its first finding, so the sample rate has to be put right before
    // the missing channel entries are reported.
    track.m_sampleRate = 25;
    EXPECT_THROW_MESSAGE(Handler::fix(track, true), InvalidFormat, L"Mode vector, when there are '8' channels");

    // With false the same shortage is repaired: the single mode and the single block are repeated
    // for all 8 channels.
    Handler::fix(track, false);
    EXPECT_EQ(track.m_aes3Data->m_channelStatusModeVector, std::vector<std::uint8_t>(8, 2));
    EXPECT_EQ(track.m_aes3Data->m_fixedChannelStatusDataVector, std::vector(8, block(0x01)));
}

TEST(ChannelStatus, AES3TracksWithoutAnyGetTheMinimumInTheConfiguredOrder)
{
    // Both bytes set only the professional bit, which comes first in the block: 0x80 with the most
    // significant bit first, 0x01 with the least. With nothing to preserve, Preserve gives the
    // latter.
    for (const auto& [order, professional] : {std::pair("MSBFirst", 0x80), std::pair("Preserve", 0x01)}) {
        const TestSupport::ScopedSettings settings(bitOrdering(order));
        SoundTrackInfo track = sound(L"Uncompressed", L"AES-3 ST 382", 8);
        Handler::sanitizeAES3Data(track);
        EXPECT_EQ(track.m_aes3Data.value().m_channelStatusModeVector, std::vector<std::uint8_t>(8, 1));
        EXPECT_EQ(track.m_aes3Data.value().m_fixedChannelStatusDataVector, std::vector(8, block(professional)));
    }

    SoundTrackInfo track = wave();
    Handler::sanitizeAES3Data(track);
    EXPECT_FALSE(track.m_aes3Data);
}

TEST(ChannelStatus, StandardBlocksAreMadeToAgreeWithTheTrack)
{
    // The block given is MSB-first: professional, 44.1 kHz, 24 bits.
    const std::tuple<const char*, int, int, int> cases[] = {
        {"Preserve", 48'000, 0x81, 0x20},
        {"LSBFirst", 32'000, 0xC1, 0x04},
        {"MSBFirst", 96'000, 0x80, 0x20},
    };
    // The lowest two bits of the MSB-first byte carry the rate: 2 for 44.1 kHz, 1 for 48, 3 for
    // 32, and 0 for 96, which has no code there. LSBFirst also mirrors each byte, so 0x83 becomes
    // 0xC1 and 0x20 becomes 0x04.
    for (const auto& [order, rate, firstByte, thirdByte] : cases) {
        const TestSupport::ScopedSettings settings(bitOrdering(order));
        SoundTrackInfo track = sound(L"Uncompressed", L"AES-3 ST 382", 4);
        track.m_audioSamplingRate = rate;
        // Only the first block is full length and professional. The others are too short, empty or
        // not professional and must come back unchanged, in each bit order. There are five modes
        // but four blocks, so the mode count cannot serve to index the blocks.
        track.m_aes3Data = AES3Data{{2, 2, 2, 2, 2}, {block(0x82, 0x20), block(0x80, 0, 3), {}, block(0x00)}};
        Handler::sanitizeAES3Data(track);

        const auto& blocks = track.m_aes3Data->m_fixedChannelStatusDataVector;
        EXPECT_EQ(blocks[0].bytes()[0], firstByte) << order;
        EXPECT_EQ(blocks[0].bytes()[2], thirdByte) << order;
        EXPECT_THAT(blocks, testing::ElementsAre(testing::_, block(0x80, 0, 3), DataStream(), block(0x00)));
    }
}

} // namespace
