/*
 * Runs shell command lines for tests and hands back their standard output with an exit code. The
 * unbounded form reads a popen stream to its end, while the bounded one spawns the shell itself,
 * because it needs the process ID to kill the whole group at the deadline. Both collect the output
 * before they wait for the shell, so a command that writes more than the pipe holds cannot block
 * for good.
 */
#include "tests/Support/Command.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TestSupport {

CommandResult runCommand(const std::string& command)
{
    // The redirection is a command of its own, so that every part of a list or pipeline after it
    // inherits the empty input.
    FILE* pipe = popen(("exec </dev/null; " + command).c_str(), "re");
    if (!pipe)
        throw std::runtime_error("Cannot start: " + command);

    std::string output;
    char buffer[65536];
    while (const size_t count = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);

    const int status = pclose(pipe);
    // A shell that ends with "exit 3" gives 3; one that a signal ended has no exit status and
    // gives -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::move(output)};
}

CommandResult runCommand(const std::string& command, std::chrono::seconds bound)
{
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        throw std::runtime_error("Cannot make a pipe for: " + command);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy on standard output stays open across the exec, while both original ends close
    // there.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A process group of its own, so that what the shell starts is killed with it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::string line = "exec </dev/null; " + command;
    std::string shell = "sh";
    std::string option = "-c";
    char* arguments[] = {shell.data(), option.data(), line.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/bin/sh", &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a writing end too, the read below would never come to the end of the
    // output.
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        throw std::runtime_error("Cannot start: " + command);
    }

    // The output ends when the command and all that it started have closed it, which they do as they end.
    CommandResult result{-1, "", true};
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (char buffer[65536];;) {
        // Rounded up, so that 0.4 ms left still polls for 1 ms; rounded down it would count as
        // time up.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd readable{output[0], POLLIN, 0};
        const int ready = left > 0 ? poll(&readable, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            result.ended = false;
            // The negative ID means the group, whose ID is the shell's. The shell has not been
            // waited for yet, so the ID cannot have passed to another process.
            kill(-child, SIGKILL);
            break;
        }
        const ssize_t count = read(output[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        result.output.append(buffer, static_cast<std::size_t>(count));
    }
    close(output[0]);

    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A shell that was killed at the deadline or ended by a signal keeps the -1 set above.
    if (result.ended && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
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
