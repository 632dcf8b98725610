/*
 * Encodes a two-channel clip with each AAC label, checks the raw ADTS of both streams by its
 * header and through ffprobe, and then decodes the encoded file to PCM in a second job. Each job
 * has to complete before its target is read or passed on.
 */
#include "tests/Support/Command.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/SoundChecks.h"
#include "tests/Support/TempDirectory.h"

#include <gmock/gmock.h>

// The AAC labels through the public interface: ADTS that ffmpeg reads, and back to PCM.

namespace {

using namespace TestSupport;

TEST(AacLabels, EncodeADTSThatFfmpegReadsAndThatDecodesToTheSameTones)
{
    // 0xf1 and 0xf9 differ only in the bit 0x08 of the ADTS header, which is set for MPEG-2. The
    // second label names no rate, yet 48,000 is expected of it too.
    const struct {
        const wchar_t* label;
        unsigned char secondHeaderByte; ///< Tells MPEG-4 from MPEG-2.
    } cases[] = {
        {L"MPEG-4 AAC LC - 48000/16@256kbps", 0xf1},
        {L"MPEG-2 AAC LC", 0xf9},
    };
    const std::string source = soundOnlyClip(48'000, 2);
    for (const auto& [label, secondHeaderByte] : cases) {
        SCOPED_TRACE(narrow(label));
        const TempDirectory folder;
        const std::string encoded = folder.file("aac.mxf");
        HostJob job(source, encoded);
        job.target().audioTemplate(label);
        job.complete();

        for (int stream = 0; stream < 2; ++stream) {
            const std::string adts = streamBytes(encoded, stream);
            // Stops the test here, as the two header bytes are indexed next.
            ASSERT_GT(adts.size(), 2u);
            EXPECT_EQ(static_cast<unsigned char>(adts[0]), 0xff);
            EXPECT_EQ(static_cast<unsigned char>(adts[1]), secondHeaderByte);
            const std::string path = folder.file("stream.aac");
            writeFile(path, adts);
            EXPECT_EQ(probe(path, "stream=codec_name,profile,sample_rate"), "aac LC 48000");
        }

        const std::string decoded = folder.file("pcm.mxf");
        HostJob back(encoded, decoded);
        back.target().audioTemplate(L"PCM");
        back.complete();
        // One tone for each channel, in order, so a lost or swapped channel would show.
        EXPECT_EQ(soundSummary(decoded, 48'000, 2).tones, (std::vector<int>{307, 408}));
    }
}

} // namespace
