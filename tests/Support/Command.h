#pragma once

#include <chrono>
#include <string>

namespace TestSupport {

struct CommandResult {
    int exitCode;
    std::string output; ///< Standard output; the command may add "2>&1".
    bool ended = true;  ///< False where the command was still running when its time was up, and was killed.
};

/// Runs a shell command line to its end, with nothing on standard input.
CommandResult runCommand(const std::string& command);

/// Runs a shell command line as the other does, but kills it, and every process that it started, if it has not ended
/// within `bound`: a program that hangs then fails the test that waits for it, rather than holding it.
CommandResult runCommand(const std::string& command, std::chrono::seconds bound);

/// The standard output of a command that must succeed; throws if it does not.
std::string outputOf(const std::string& command);

/// The text as one word of a shell command line.
std::string shellQuoted(const std::string& text);

} // namespace TestSupport
