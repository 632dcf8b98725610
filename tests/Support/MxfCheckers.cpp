/*
 * Checks MXF files with outside tools, turning their exit codes and messages into test failures
 * that name the file.
 */
#include "tests/Support/MxfCheckers.h"

#include "tests/Support/Command.h"

#include <gtest/gtest.h>

namespace TestSupport {

void expectDecodableMxf(const std::string& path)
{
    const std::string file = shellQuoted(path);

    // Any message counts as a failure, so errors are joined to the output. Data streams are
    // copied, as there is nothing to decode them with.
    const CommandResult decoded =
        runCommand("ffmpeg -v error -xerror -err_detect explode -i " + file + " -map 0 -c:d copy -f null - 2>&1");
    EXPECT_EQ(decoded.exitCode, 0) << path;
    EXPECT_EQ(decoded.output, "") << path;

    // The part after the bar stays empty unless MediaInfo reports a truncated file.
    EXPECT_EQ(mediaInfo(path, "General;%Format%|%IsTruncated%"), "MXF|") << path;
}

void expectPlayableMxf(const std::string& path)
{
    expectDecodableMxf(path);

    // The output is shown but not required to be empty; only the exit code decides.
    const CommandResult demultiplexed =
        runCommand("gst-launch-1.0 -q filesrc location=" + shellQuoted(path) + " ! mxfdemux ! fakesink 2>&1");
    EXPECT_EQ(demultiplexed.exitCode, 0) << path << ": " << demultiplexed.output;
}

std::string mediaInfo(const std::string& path, const std::string& query)
{
    std::string answer = outputOf("mediainfo --Inform=" + shellQuoted(query) + " " + shellQuoted(path));
    answer.erase(answer.find_last_not_of('\n') + 1);
    return answer;
}

} // namespace TestSupport
