#include "tests/Support/Fixture.h"

#include "tests/Support/Command.h"

#include <filesystem>
#include <functional>

namespace TestSupport {

std::string cachedFixture(const std::string& name, const std::string& command)
{
    // The command is part of the path, so a changed recipe never finds a stale file.
    const std::string folder = VANTREL_FIXTURE_FOLDER "/" + std::to_string(std::hash<std::string>{}(command));
    const std::string path = folder + "/" + name;
    if (std::filesystem::exists(path))
        return path;

    std::filesystem::create_directories(folder);
    const std::string makeOnce =
        "[ -e \"$DONE\" ] || { rm -f \"$OUT\" && (" + command + ") && mv \"$OUT\" \"$DONE\"; }";
    outputOf("DONE=" + shellQuoted(path) + " OUT=" + shellQuoted(folder + "/unfinished-" + name) + " flock " +
             shellQuoted(folder) + " sh -c " + shellQuoted(makeOnce) + " 2>&1");
    return path;
}

} // namespace TestSupport
