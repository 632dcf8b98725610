/*
 * Builds small WAVE files byte by byte, registers them as the input of a job and checks what the
 * extractor reports about them. A description of the file is turned into bytes, written to a
 * temporary folder and read through a session made anew for each extraction. Damaged files come
 * either from a false data size in the description or from overwriting header bytes at fixed
 * offsets. Those offsets depend on the chunk order in waveBytes, so a change there affects the
 * tests as well.
 */
#include "Wave/WaveAssetInfoExtractor.h"
#include "Core/Rates.h"
#include "Descriptions/EssenceInfo.h"
#include "Jobs/MediaSessionGeneric.h"
#include "Model/AssetInfo.h"
#include "Model/SoundTrackInfo.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/JobDefinition.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace TestSupport;
using namespace Vantrel;

// The defaults give 16-bit stereo at 48 kHz: 4 bytes a block and 192,000 bytes a second.
struct WaveFile {
    std::uint16_t channels = 2;
    std::uint32_t rate = 48000;
    std::uint16_t bits = 16;
    std::size_t dataBytes = 0;
    std::optional<std::uint32_t> declaredDataSize; ///< The real size by default.
    bool listChunk = false;
};

std::string littleEndian(std::uint64_t value, int bytes)
{
    std::string text;
    // The lowest byte comes first, and higher bytes that do not fit are dropped: 1000 in two bytes
    // becomes E8 03.
    for (int byte = 0; byte < bytes; ++byte)
        text += char(value >> (8 * byte));
    return text;
}

std::string waveBytes(const WaveFile& wave)
{
    const std::uint16_t blockAlign = wave.channels * wave.bits / 8;
    // In the finished file the format tag stands at offset 20, the byte rate at 28, the block
    // alignment at 32 and the samples, without a LIST chunk, at 44.
    std::string chunks = "fmt " + littleEndian(16, 4) + littleEndian(1, 2) + littleEndian(wave.channels, 2) +
                         littleEndian(wave.rate, 4) + littleEndian(wave.rate * blockAlign, 4) +
                         littleEndian(blockAlign, 2) + littleEndian(wave.bits, 2);
    // The odd size of 5 calls for a pad byte that the size does not count. The chunk takes 8 + 5 +
    // 1 = 14 bytes and moves the samples from offset 44 to 58.
    if (wave.listChunk)
        chunks += "LIST" + littleEndian(5, 4) + "INFOx" + '\0';
    chunks +=
        "data" + littleEndian(wave.declaredDataSize.value_or(wave.dataBytes), 4) + std::string(wave.dataBytes, '\x11');
    // The RIFF size follows the bytes really written, even where the data chunk declares another
    // size.
    return "RIFF" + littleEndian(4 + chunks.size(), 4) + "WAVE" + chunks;
}

class WaveDescription : public testing::Test {
protected:
    /// Its path as the extractor names it.
    std::wstring add(const WaveFile& wave) { return addBytes(waveBytes(wave)); }

    // Each call uses a new file name and adds to the job's input, so files pile up until the input
    // is cleared. Widening the path character by character works for ASCII alone.
    std::wstring addBytes(const std::string& bytes)
    {
        const std::string path = folder.file("wave" + std::to_string(++m_files) + ".wav");
        writeFile(path, bytes);
        input.pushBackMediaFilePath(std::wstring(path.begin(), path.end()).c_str());
        return {path.begin(), path.end()};
    }

    AssetInfo_ptr extract()
    {
        // Made afresh from the job, so files added or cleared since the last extraction are taken
        // into account.
        const Utilities::MediaSessionGeneric session(job);
        return Wave::WaveAssetInfoExtractor().extract(session, false);
    }

    const SoundTrackInfo& sound(const AssetInfo& assetInfo, std::size_t index)
    {
        // A missing track or one of another type throws here, which fails the test instead of
        // reading a wrong object.
        return dynamic_cast<const SoundTrackInfo&>(*assetInfo.m_tracks.at(index));
    }

    const TempDirectory folder;
    JobDefinition job;
    // Refers to the job's own input, so the job has to be declared before it.
    FileBasedAsset& input = job.setupFileBasedInput();

private:
    int m_files = 0;
};

TEST_F(WaveDescription, WithoutFilesHasNoTracksAndNoDuration)
{
    const AssetInfo_ptr assetInfo = extract();
    EXPECT_EQ(assetInfo->m_containerKind, AssetKind::WAVE_MEDIA_ASSET);
    EXPECT_TRUE(assetInfo->m_tracks.empty());
    // A duration of -1 stands for none, as distinct from a length of zero.
    EXPECT_EQ(assetInfo->m_duration, Rational64(-1, 1));
}

TEST_F(WaveDescription, GivesATrackPerFileAndTheDurationOfTheFirstThatHasSamples)
{
    add({.dataBytes = 0});
    // 192,000 bytes at 192,000 a second last one second. The empty file before it is passed over
    // for the duration but still gets a track, so this one has the ID 2.
    add({.dataBytes = 192'000, .listChunk = true});
    add({.channels = 1, .rate = 44'100, .dataBytes = 132'300});
    const AssetInfo_ptr assetInfo = extract();

    ASSERT_EQ(assetInfo->m_tracks.size(), 3u);
    EXPECT_EQ(assetInfo->m_duration, Rational64(1, 1));
    const SoundTrackInfo& stereo = sound(*assetInfo, 1);
    EXPECT_EQ(stereo.m_trackID, 2u);
    EXPECT_EQ(stereo.m_editRate, Rational32(48'000, 1));
    EXPECT_EQ(stereo.m_boundedEditUnitSize, 4u);
    EXPECT_EQ(stereo.m_waveData, (WaveData{4, 192'000}));
    EXPECT_EQ(stereo.m_soundEssenceWrapping, SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382);
    EXPECT_EQ(stereo.m_soundEssenceEncoding, SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED);
    EXPECT_EQ(sound(*assetInfo, 2).m_channelsCount, 1u);
    EXPECT_EQ(sound(*assetInfo, 2).m_framePreCharge, Rational64(0));
}

TEST_F(WaveDescription, TakesADataSizeOfAllOnesAsReachingToTheEnd)
{
    // The size counts as unknown, and the bytes present decide: 132,300 / (44,100 * 2) = 3/2
    // seconds.
    add({.channels = 1, .rate = 44'100, .dataBytes = 132'300, .declaredDataSize = 0xFFFFFFFF});
    EXPECT_EQ(extract()->m_duration, Rational64(3, 2));
}

TEST_F(WaveDescription, ReadsAFileURL)
{
    const std::string path = folder.file("url.wav");
    // 1920 bytes at 192,000 a second make 1/100 of a second.
    writeFile(path, waveBytes({.dataBytes = 1920}));
    input.pushBackMediaFilePath((L"file://" + std::wstring(path.begin(), path.end())).c_str());
    EXPECT_EQ(extract()->m_duration, Rational64(1, 100));
}

// The byte rate counts nothing, and a damaged one would otherwise fail the schema of the description that carries it.
TEST_F(WaveDescription, MendsAByteRateThatIsNotThatOfItsBlocks)
{
    constexpr std::size_t byteRate = 28;
    const std::string wave = waveBytes({.dataBytes = 100});
    addBytes(std::string(wave).replace(byteRate, 4, littleEndian(0x7fffffff, 4)));
    const AssetInfo_ptr described = extract();
    ASSERT_TRUE(sound(*described, 0).m_waveData);
    // Computed again from the format: 48,000 blocks of 4 bytes a second.
    EXPECT_EQ(sound(*described, 0).m_waveData->m_avgBytesPerSecond, 192'000u);
    const EssenceInfo essenceInfo(described);
    const unsigned char* document = nullptr;
    std::size_t size = 0;
    EXPECT_NO_THROW(essenceInfo.essenceInfoXML(document, size));

    const Utilities::MediaSessionGeneric session(job);
    // With true as the second argument the extractor refuses the same file instead of mending the
    // value.
    EXPECT_THROW_MESSAGE(Wave::WaveAssetInfoExtractor().extract(session, true), Exceptions::InvalidFormat,
                         L"Found incorrect value of '2147483647' for WaveData::AvgBytesPerSecond.");
}

TEST_F(WaveDescription, RefusesFilesThatAreNotPCMWaveOrLieAboutTheirSize)
{
    // The whole file has 144 bytes, far fewer than the 1000 that its data chunk claims.
    const std::wstring tooLong = add({.dataBytes = 100, .declaredDataSize = 1000});
    EXPECT_THROW_MESSAGE(extract(), Exceptions::InvalidFormat,
                         L"Unable to get size of data while parsing file: " + tooLong);

    // Cut inside its samples by less than the chunks ahead of them hold, the file is still larger than its data.
    input.clearMediaFilePaths();
    // The file is 58 + 100 = 158 bytes long, more than the declared 150, so comparing the data
    // size with the file size would not find the cut. The offset of the samples has to be counted
    // in.
    const std::wstring cut = add({.dataBytes = 100, .declaredDataSize = 150, .listChunk = true});
    EXPECT_THROW_MESSAGE(extract(), Exceptions::InvalidFormat,
                         L"Unable to get size of data while parsing file: " + cut +
                             L". Its data chunk gives 150 bytes from offset 58, and the file ends after 100 of them.");

    // The earlier file would otherwise still be in the input and raise its own error again.
    input.clearMediaFilePaths();
    const std::string wave = waveBytes({.dataBytes = 100});
    // Format tag 3 means floating-point samples, where 1 means PCM. The rest of the header stays
    // valid.
    const std::wstring floats = addBytes(std::string(wave).replace(20, 2, littleEndian(3, 2)));
    EXPECT_THROW_MESSAGE(extract(), Exceptions::InvalidFormat,
                         L"Unable to preload PCMWaveReader while parsing file: " + floats);

    input.clearMediaFilePaths();
    // Ends the file after the format chunk, at offset 36.
    const std::wstring noData = addBytes(wave.substr(0, wave.find("data")));
    EXPECT_THROW_MESSAGE(extract(), Exceptions::InvalidFormat,
                         L"Unable to read data chunk while parsing file: " + noData);

    // A block alignment that is not the channels' would count the sound as longer or shorter than it is.
    constexpr std::size_t blockAlign = 32;
    input.clearMediaFilePaths();
    // Two channels of 16 bits need 4 bytes a block, so 6 contradicts the other fields.
    const std::wstring wrongBlock = addBytes(std::string(wave).replace(blockAlign, 2, littleEndian(6, 2)));
    EXPECT_THROW_MESSAGE(extract(), Exceptions::InvalidFormat,
                         L"The block alignment 6 of '" + wrongBlock +
                             L"' is not that of 2 channels of 16-bit samples.");
}

} // namespace
