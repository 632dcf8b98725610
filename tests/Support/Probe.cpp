/*
 * Runs ffprobe and ffmpeg as commands and turns their text or raw samples into values that tests
 * can compare. The other functions learn about streams, packets and frames through probe().
 */
#include "tests/Support/Probe.h"

#include "tests/Support/Command.h"

#include <algorithm>
#include <iterator>
#include <sstream>

namespace TestSupport {

namespace {

std::vector<std::string> words(const std::string& text)
{
    std::istringstream stream(text);
    return {std::istream_iterator<std::string>(stream), {}};
}

} // namespace

std::vector<std::string> soundChannels(const std::string& path)
{
    constexpr std::size_t sampleSize = 4;
    std::vector<std::string> channels;
    int track = 0;
    for (const std::string& count : words(probe(path, "stream=channels", "-select_streams a"))) {
        const std::string samples = outputOf("ffmpeg -v error -i " + shellQuoted(path) +
                                             " -map 0:a:" + std::to_string(track++) + " -f s32le -");
        const std::size_t first = channels.size();
        const std::size_t interleaved = std::stoul(count);
        // Channels of earlier tracks stay in front. After a mono track, a stereo one has first = 1
        // and interleaved = 2, so its sample 3 goes to channel 1 + 3 % 2 = 2.
        channels.resize(first + interleaved);
        for (std::size_t sample = 0; sample < samples.size() / sampleSize; ++sample)
            channels[first + sample % interleaved].append(samples, sample * sampleSize, sampleSize);
    }
    return channels;
}

std::string probe(const std::string& path, const std::string& entries, const std::string& options)
{
    std::string joined;
    // The options go in unquoted so that they can hold several arguments; the path is quoted.
    for (const std::string& word : words(outputOf("ffprobe -v error " + options + " -show_entries " + entries +
                                                  " -of default=nw=1:nk=1 " + shellQuoted(path))))
        joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

std::int64_t picturesNeeded(const std::string& path, std::int64_t first, std::int64_t end)
{
    const auto positions = [&](const std::string& entries) {
        std::istringstream text(probe(path, entries, "-select_streams v:0"));
        return std::vector<long>{std::istream_iterator<long>(text), {}};
    };
    const std::vector<long> stored = positions("packet=pos");
    const std::vector<long> shown = positions("frame=pkt_pos");
    // At least the pictures up to `end` are counted, even if none is stored out of order. With
    // packets at 0, 100, 200, 300 shown as 0, 200, 300, 100, first = 0 and end = 2, `last` starts
    // at 1, frame 1 raises it to 2, and 3 pictures are needed.
    std::int64_t last = end - 1;
    for (std::int64_t frame = 0; frame < std::min<std::int64_t>(end, std::ssize(shown)); ++frame)
        last = std::max<std::int64_t>(last, std::ranges::find(stored, shown[frame]) - stored.begin());
    return last + 1 - first;
}

} // namespace TestSupport
