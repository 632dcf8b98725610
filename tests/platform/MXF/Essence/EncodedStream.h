/*
 * Makes test essence with ffmpeg and gives two views of it: the bare bytes of stream 0 for an
 * analyser to cut, and ffprobe's values to check the cut against. One command encodes, a second
 * copies the stream out of its container, and ffprobe reads the encoded file. The free functions
 * drain an analyser and turn its units into values that compare directly with these.
 */
#pragma once

#include "platform/MXF/Essence/EssenceAnalyzer.h"
#include "tests/Support/Command.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/TempDirectory.h"
#include "tests/platform/MXF/SliceFixtures.h"

#include <sstream>
#include <string>
#include <vector>

namespace TestSupport {

/// Essence made by ffmpeg, with ffprobe's view of it.
class EncodedStream {
public:
    /// `options` are all that stands between "ffmpeg" and the output file.
    EncodedStream(const std::string& name, const std::string& options)
        : m_path(cachedFixture("analyser-" + name, "ffmpeg -v error -y " + options + " \"$OUT\"")),
          bytes(readFile(cachedFixture("analyser-" + name + ".bin", "ffmpeg -v error -y -i " + shellQuoted(m_path) +
                                                                        " -map 0:0 -c copy -f data \"$OUT\"")))
    {
    }

    /// One field, such as "packet=size", of every packet or frame.
    std::vector<std::string> probe(const std::string& entry) const
    {
        std::istringstream lines(outputOf("ffprobe -v error -select_streams 0 -of default=nw=1:nk=1 -show_entries " +
                                          entry + " " + shellQuoted(m_path)));
        std::vector<std::string> values;
        for (std::string line; std::getline(lines, line);)
            values.push_back(line);
        return values;
    }

private:
    // Has to stay declared ahead of bytes: members are initialised in declaration order, and the
    // command that fills bytes reads this path.
    std::string m_path;

public:
    const std::string bytes;
};

inline std::vector<MXF::SDK::GenericContainer::EditUnit> allUnits(MXF::SDK::GenericContainer::EssenceAnalyzer& analyzer)
{
    std::vector<MXF::SDK::GenericContainer::EditUnit> units;
    // Ends at the first false. While the source is still open that may just mean "no whole unit
    // yet", so callers can call again after writing more.
    for (MXF::SDK::GenericContainer::EditUnit unit; analyzer.nextEditUnit(unit);)
        units.push_back(unit);
    return units;
}

inline std::vector<std::string> sizesOf(const std::vector<MXF::SDK::GenericContainer::EditUnit>& units)
{
    std::vector<std::string> sizes;
    for (const auto& unit : units)
        sizes.push_back(std::to_string(unit.chain.size()));
    return sizes;
}

inline std::string bytesOf(const std::vector<MXF::SDK::GenericContainer::EditUnit>& units)
{
    std::string bytes;
    for (const auto& unit : units)
        bytes += textOf(unit.chain);
    return bytes;
}

} // namespace TestSupport
