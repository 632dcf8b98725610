#pragma once

#include <string>

namespace TestSupport {

struct CommandResult {
    int exitCode;
    std::string output; ///< Standard output; the command may add "2>&1".
};

/// Runs a shell command line to its end, with nothing on standard input.
CommandResult runCommand(const std::string& command);

/// The standard output of a command that must succeed; throws if it does not.
std::string outputOf(const std::string& command);

/// The text as one word of a shell command line.
std::string shellQuoted(const std::string& text);

} // namespace TestSupport
