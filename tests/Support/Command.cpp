#include "tests/Support/Command.h"

#include <cstdio>
#include <stdexcept>
#include <sys/wait.h>

namespace TestSupport {

CommandResult runCommand(const std::string& command)
{
    FILE* pipe = popen(("exec </dev/null; " + command).c_str(), "re");
    if (!pipe)
        throw std::runtime_error("Cannot start: " + command);

    std::string output;
    char buffer[65536];
    while (const size_t count = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);

    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::move(output)};
}

std::string outputOf(const std::string& command)
{
    CommandResult result = runCommand(command);
    if (result.exitCode != 0)
        throw std::runtime_error("Exit status " + std::to_string(result.exitCode) + " from: " + command + "\n" +
                                 result.output.substr(0, 2000));
    return std::move(result.output);
}

std::string shellQuoted(const std::string& text)
{
    std::string word = "'";
    for (const char character : text)
        word += character == '\'' ? std::string("'\\''") : std::string(1, character);
    return word + "'";
}

} // namespace TestSupport
