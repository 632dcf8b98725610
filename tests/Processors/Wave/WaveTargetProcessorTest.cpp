/*
 * Drives a WaveTargetProcessor through a ProcessorHarness and checks the bytes of the files that
 * it leaves on disk. The fixture gives the processor a target whose name pattern lies in a
 * temporary folder, so the track with index n is read back from take_n.wav. A test that writes
 * first describes its tracks, builds the processor and sets any constraints, and only then builds
 * the harness, feeds it and runs it. The last test calls the file name expansion directly, without
 * the fixture.
 */
#include "Processors/Wave/WaveTargetProcessor.h"
#include "Model/AssetInfo.h"
#include "PresetsAndOverrides/Parameters.h"
#include "Processors/Wave/FileNamePattern.h"
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/ProcessorHarness.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using namespace TestSupport;
using namespace Vantrel;
using Processors::Wave::WaveTargetProcessor;

// The RIFF header takes 12 bytes, the format chunk 24 and the data chunk's own header 8; the
// offsets read below hold for this layout only.
constexpr std::size_t headerSize = 44;

/// 16-bit stereo at 48 kHz, without pre-charge, lasting `duration` seconds.
AssetInfo_ptr stereoTracks(std::size_t count, Rational64 duration)
{
    auto assetInfo = std::make_shared<AssetInfo>();
    assetInfo->m_duration = duration;
    for (std::size_t index = 0; index < count; ++index) {
        const SoundTrackInfo_ptr track = sampleSoundTrack(index + 1, 2);
        track->m_quantizationBits = 16;
        track->m_waveData.reset();
        track->m_framePreCharge = Rational64(0);
        assetInfo->m_tracks.push_back(track);
    }
    return assetInfo;
}

std::uint32_t headerField(const std::string& file, std::size_t offset)
{
    // Copied rather than cast, as the offset need not be aligned for a 32-bit read. The file must
    // hold at least four bytes from `offset`, and the value comes out in the machine's byte order,
    // which is the file's on a little-endian one.
    std::uint32_t value = 0;
    std::memcpy(&value, file.data() + offset, sizeof value);
    return value;
}

/// The samples, as the header tells their size; an odd number of bytes is followed by a pad byte.
std::string dataChunk(const std::string& file)
{
    return file.substr(headerSize, headerField(file, 40));
}

class WaveTargetProcessorTest : public testing::Test {
protected:
    WaveTargetProcessorTest()
    {
        const std::string pattern = folder.file("take_%d.wav");
        // The path is widened one char at a time, which keeps it intact for ASCII names only.
        target.pushBackMediaFilePath(std::wstring(pattern.begin(), pattern.end()).c_str());
    }

    std::string written(int index) const { return readFile(folder.file("take_" + std::to_string(index) + ".wav")); }
    static std::string samples(const Units& units)
    {
        const Bytes bytes = joined(units);
        return {bytes.begin(), bytes.end()};
    }

    const TempDirectory folder;
    FileBasedAsset target;
};

TEST_F(WaveTargetProcessorTest, CutsEachFileToTheDurationAndDrainsTheRest)
{
    // A twenty-fifth of a second is 1920 samples of 4 bytes; the source gives 10000 bytes in units of 4000.
    WaveTargetProcessor processor(emptySession(), L"W", stereoTracks(2, {1, 25}), target);
    ProcessorHarness harness(processor);
    // Each track comes in units of 4000, 4000 and 2000 bytes. The first is kept whole, the second
    // is cut after 3680 bytes to reach 7680, and its last 320 bytes and the third unit stay out of
    // the file.
    harness.feed(splitEvery(4000, Bytes(10000, 1)), 0).feed(splitEvery(4000, Bytes(10000, 2)), 1).run();

    for (int index = 0; index < 2; ++index) {
        const std::string file = written(index);
        ASSERT_EQ(file.size(), headerSize + 7680) << index;
        EXPECT_EQ(file.substr(0, 4), "RIFF");
        EXPECT_EQ(headerField(file, 4), file.size() - 8) << "the RIFF size";
        EXPECT_EQ(headerField(file, 40), 7680u) << "the data size";
    }
    // ffprobe prints the fields in its own order, not in the order asked for, so the rate comes
    // first.
    EXPECT_EQ(outputOf("ffprobe -v error -show_entries stream=channels,sample_rate -of csv=p=0 " +
                       shellQuoted(folder.file("take_1.wav"))),
              "48000,2\n");
    EXPECT_EQ(dynamic_cast<const FileBasedAsset&>(*processor.resultingAsset()).mediaFilePathsCount(), 2u);
}

TEST_F(WaveTargetProcessorTest, LeavesThePreChargeOut)
{
    // A twenty-fifth of a second of pre-charge is 7680 bytes, given here in units of 5000 that it ends within.
    const AssetInfo_ptr assetInfo = stereoTracks(1, {1, 25});
    assetInfo->m_tracks[0]->m_framePreCharge = Rational64(1, 25);
    WaveTargetProcessor processor(emptySession(), L"W", assetInfo, target);
    ProcessorHarness harness(processor);
    Bytes source(7680, 1);
    // Only the new bytes are filled with 2, so the pre-charge is all 1 and the sound all 2. The
    // boundary at 7680 falls 2680 bytes into the second unit, whose other 2320 bytes must be kept.
    source.resize(7680 * 2, 2);
    harness.feed(splitEvery(5000, source)).run();
    EXPECT_EQ(dataChunk(written(0)), std::string(7680, '\2'));
}

TEST_F(WaveTargetProcessorTest, WritesEverythingWhenTheDurationIsUnknown)
{
    // Both rounds write take_0.wav, so the second has to replace the first one's file: appending
    // would give more than 10044 bytes.
    for (const Rational64 duration : {Rational64(-1, 1), Rational64(0, 1)}) {
        WaveTargetProcessor processor(emptySession(), L"W", stereoTracks(1, duration), target);
        ProcessorHarness harness(processor);
        harness.feed(splitEvery(4000, Bytes(10000, 1))).run();
        EXPECT_EQ(written(0).size(), headerSize + 10000);
    }
}

TEST_F(WaveTargetProcessorTest, TakesTheHeaderFromTheWaveDataAndRoundsTheRateUp)
{
    const AssetInfo_ptr assetInfo = stereoTracks(1, {-1, 1});
    auto& track = dynamic_cast<SoundTrackInfo&>(*assetInfo->m_tracks[0]);
    track.m_audioSamplingRate = {48000, 1001};
    // 16-bit stereo alone would give a block of 4 bytes, so the 8 in the header shows that these
    // values were used. The rate above, 48000/1001 or about 47.95, is expected as 48.
    track.m_waveData = WaveData{8, 384'000};
    WaveTargetProcessor processor(emptySession(), L"W", assetInfo, target);
    ProcessorHarness harness(processor);
    harness.run();

    const std::string file = written(0);
    EXPECT_EQ(headerField(file, 24), 48u) << "samples per second";
    EXPECT_EQ(headerField(file, 28), 384'000u) << "bytes per second";
    // The block align is 16 bits wide; the read also takes in the bits per sample at offset 34,
    // which the mask removes.
    EXPECT_EQ(headerField(file, 32) & 0xFFFF, 8u) << "block align";
}

TEST_F(WaveTargetProcessorTest, WritesOnlyThePresetsTracks)
{
    WaveTargetProcessor processor(emptySession(), L"W", stereoTracks(4, {-1, 1}), target);
    auto preset = std::make_shared<PresetsAndOverrides::TargetAudioChannelStructure>();
    preset->m_numberOfAudioTracks = 2;
    preset->m_channelsPerAudioTrack = 2;
    processor.setConstraints({preset});
    ProcessorHarness harness(processor);
    // Tracks 2 and 3 are fed as well, though the preset leaves them without a file.
    for (std::size_t track = 0; track < 4; ++track)
        harness.feed(numberedUnits(3, 0, track), track);
    harness.run();

    EXPECT_EQ(dynamic_cast<const FileBasedAsset&>(*processor.resultingAsset()).mediaFilePathsCount(), 2u);
    EXPECT_EQ(dataChunk(written(1)), samples(numberedUnits(3, 0, 1)));
    EXPECT_FALSE(std::filesystem::exists(folder.file("take_2.wav")));
}

TEST_F(WaveTargetProcessorTest, RefusesPresetsThatDoNotFitTheTracks)
{
    auto stereo = std::make_shared<PresetsAndOverrides::TargetAudioChannelStructure>();
    stereo->m_numberOfAudioTracks = 1;
    stereo->m_channelsPerAudioTrack = 2;
    auto mono = std::make_shared<PresetsAndOverrides::TargetAudioChannelStructure>(*stereo);
    mono->m_channelsPerAudioTrack = 1;

    WaveTargetProcessor processor(emptySession(), L"W", stereoTracks(1, {-1, 1}), target);
    EXPECT_THROW_MESSAGE(processor.setConstraints({mono}), Exceptions::OperationNotAllowed,
                         L"Preset channels per track don't match the ones in the audio trackInfo");
    // Either preset fits the track by itself, so it is their number that is refused.
    EXPECT_THROW_MESSAGE(processor.setConstraints({stereo, stereo}), Exceptions::OperationNotAllowed,
                         L"Only one TargetAudioChannelStructure preset is allowed.");
}

TEST_F(WaveTargetProcessorTest, RefusesTracksItCannotWrite)
{
    AssetInfo_ptr assetInfo = stereoTracks(1, {-1, 1});
    assetInfo->m_tracks.push_back(samplePictureTrack(2));
    EXPECT_THROW_MESSAGE(WaveTargetProcessor(emptySession(), L"W", assetInfo, target), Exceptions::InvalidState,
                         L"Non sound track received in WaveTargetProcessor.");

    // A fresh description for each case keeps the previous case's bad track from causing the
    // exception.
    assetInfo = stereoTracks(1, {-1, 1});
    assetInfo->m_tracks[0]->m_framePreCharge = Rational64(-1, 25);
    EXPECT_THROW_MESSAGE(WaveTargetProcessor(emptySession(), L"W", assetInfo, target), Exceptions::OperationNotAllowed,
                         L"Pre-charge is not allowed.");

    assetInfo = stereoTracks(1, {-1, 1});
    dynamic_cast<SoundTrackInfo&>(*assetInfo->m_tracks[0]).m_soundEssenceEncoding =
        SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2;
    // The constructor accepts this encoding; the exception comes once a harness is built on the
    // processor.
    WaveTargetProcessor processor(emptySession(), L"W", assetInfo, target);
    EXPECT_THROW_MESSAGE(ProcessorHarness{processor}, Exceptions::InvalidFormat,
                         L"Encoding must be either UNCOMPRESSED or DolbyE.");
}

TEST_F(WaveTargetProcessorTest, LeavesWhatWasWrittenOnAbort)
{
    WaveTargetProcessor processor(emptySession(), L"W", stereoTracks(1, {-1, 1}), target);
    ProcessorHarness harness(processor);
    harness.feed(numberedUnits(1, 0, 1));
    EXPECT_TRUE(harness.step());
    processor.attemptToAbort();
    EXPECT_FALSE(harness.step());
    const std::string file = written(0);
    // The processor is still alive here, so the sizes in the header cannot wait for its
    // destructor. The data size is 3, while the RIFF size counts the pad byte too: 48 - 8 = 40.
    EXPECT_EQ(dataChunk(file), samples(numberedUnits(1, 0, 1)));
    EXPECT_EQ(file.size(), headerSize + 4) << "the three bytes and their pad byte";
    EXPECT_EQ(headerField(file, 4), file.size() - 8);
}

TEST(WaveFileNamePattern, ExpandsOneIntegerAndRefusesTheRest)
{
    using Processors::Wave::expandFileNamePattern;
    EXPECT_EQ(expandFileNamePattern(L"a_%d.wav", 3), L"a_3.wav");
    EXPECT_EQ(expandFileNamePattern(L"a_%03u_%%.wav", 7), L"a_007_%.wav");
    // 10 is "a" in hexadecimal, left-justified in a field of three, hence the two blanks before
    // the bar.
    EXPECT_EQ(expandFileNamePattern(L"a_%-3x|.wav", 10), L"a_a  |.wav");
    EXPECT_EQ(expandFileNamePattern(L"a_%lld.wav", 12), L"a_12.wav");
    EXPECT_EQ(expandFileNamePattern(L"plain.wav", 12), L"plain.wav");
    // There is one integer to expand with: "%d%d" and "%*d" would read a second one, "%s" would
    // take it for an address and "%n" would write through it.
    for (const wchar_t* pattern : {L"%s", L"%d%d", L"%n", L"%*d", L"%.*d", L"%f", L"%", L"%c", L"%ls"})
        EXPECT_THROW(expandFileNamePattern(pattern, 1), Exceptions::InvalidValue) << pattern;
    EXPECT_THROW_MESSAGE(expandFileNamePattern(L"/media/" + std::wstring(1024, L'a'), 1), Exceptions::InvalidValue,
                         L"The Wave file name that '/media/aaa");
    EXPECT_EQ(expandFileNamePattern(std::wstring(1023, L'a'), 1).size(), 1023u);
    // The limit applies to the expanded name: this pattern is seven characters long but asks for
    // 1100 digits.
    EXPECT_THROW(expandFileNamePattern(L"%01100d", 1), Exceptions::InvalidValue);
}

} // namespace
