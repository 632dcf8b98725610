// Runs a command and writes what the command alone used to a report file: its user and system CPU time in
// microseconds and its peak resident memory in KiB. The benchmark starts every program through it: a program forked
// from the benchmark's interpreter would count the interpreter's pages in its peak, and a tool that prints the figures
// of what it runs counts its own process in the CPU time of its caller, or prints that time only to 10 ms.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 4 || std::strcmp(argv[1], "-o") != 0) {
        std::fprintf(stderr, "usage: measure -o REPORT COMMAND [ARGUMENT...]\n");
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("measure: fork");
        return 2;
    }
    if (child == 0) {
        execvp(argv[3], argv + 3);
        std::fprintf(stderr, "measure: %s: %s\n", argv[3], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("measure: wait");
            return 2;
        }
    }
    std::FILE* report = std::fopen(argv[2], "w");
    if (!report) {
        std::perror("measure: report");
        return 2;
    }
    const auto microseconds = [](const timeval& time) {
        return static_cast<long long>(time.tv_sec) * 1000000 + time.tv_usec;
    };
    std::fprintf(report, "%lld %lld %ld\n", microseconds(usage.ru_utime), microseconds(usage.ru_stime),
                 usage.ru_maxrss);
    if (std::fclose(report) != 0) {
        std::perror("measure: report");
        return 2;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
