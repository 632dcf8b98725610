/*
 * Runs one small generated clip through a table of video template, audio template and presets
 * combinations, expecting each run to throw a BaseException with the listed text and leave the
 * output folder empty.
 */
#include "tests/Support/HostJob.h"
#include "tests/Support/TempDirectory.h"

#include <gmock/gmock.h>

#include <filesystem>

// A job whose labels or presets cannot be met fails with their own message, and leaves nothing behind.

namespace {

using namespace TestSupport;

TEST(Templates, ThatCannotBeMetFailTheJobBeforeAFileIsWritten)
{
    const std::string source = op1aClip({.coding = ClipCoding::MPEG2OpenGOP, .frames = 2});
    // Goes into the third case's presets only; the message expected there names the element, not
    // this value.
    const std::string label = "06.0e.2b.34.04.01.01.01.04.01.01.01.01.02.00.00";
    const struct {
        const char* video;
        const char* audio;
        std::string presets;
        const char* message;
    } cases[] = {
        // The rate counts frames, so 50 fields a second is 25.
        {"IMX 50 - 576i/50", "PCM", "", "Transcode to IMX 50 from 576i/50 raster is not supported. "},
        {"IMX 50", "PCM 24", "", "Unsupported audio encoding label \"PCM 24\"."},
        {"IMX 50", "PCM",
         presetsDocument("<TrackParameters><PictureTrackInfoModifier><TransferCharacteristic>" + label +
                         "</TransferCharacteristic></PictureTrackInfoModifier></TrackParameters>"),
         "TransferCharacteristic modifier is not supported in the TargetPresets."},
    };
    for (const auto& [video, audio, presets, message] : cases) {
        SCOPED_TRACE(video + std::string(", ") + audio);
        // A new folder per case, created after the source clip, so the emptiness check sees only
        // what this job wrote.
        const TempDirectory folder;
        HostJob job(source, folder.file("out.mxf"));
        job.target().videoTemplate(wide(video).c_str());
        job.target().audioTemplate(wide(audio).c_str());
        if (!presets.empty())
            job.target().presetsAndOverrides(presets.c_str());
        try {
            job.run();
            // Non-fatal, so the folder check below and the remaining cases still run.
            ADD_FAILURE() << "The job ran.";
        } catch (const Vantrel::Exceptions::BaseException& failure) {
            // A substring match, so the message may carry further text around the expected part.
            EXPECT_THAT(narrow(failure.message()), testing::HasSubstr(message));
        }
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
}

} // namespace
