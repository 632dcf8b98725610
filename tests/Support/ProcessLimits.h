#pragma once

#include <string>

#include <sys/resource.h>

namespace TestSupport {

/// While it lives, this process may open only `spare` descriptors more, as under a small `ulimit -n` or beside a
/// host that holds many: its limit of descriptors is lowered to the lowest one free now plus `spare`.
class DescriptorsRunOut {
public:
    explicit DescriptorsRunOut(unsigned spare = 0);
    ~DescriptorsRunOut();
    DescriptorsRunOut(const DescriptorsRunOut&) = delete;
    DescriptorsRunOut& operator=(const DescriptorsRunOut&) = delete;

    /// The limit in force, as the library's messages give it.
    rlim_t limit() const { return m_limit; }

    /// Under the undefined-behaviour sanitizer, runs the test that calls this again, alone, in a child process of
    /// this program, fails the test unless the child passes it, and returns true: the caller then returns at once.
    /// Elsewhere, and in that child, returns false. The sanitizer checks the class of a polymorphic object through a
    /// pipe of its own the first time that it meets that class, so with no descriptor left it takes every class that
    /// it meets anew for a wrong one and stops the test; the child's sanitizer reports no such check.
    static bool leftToAChild();

private:
    rlimit m_before{};
    rlim_t m_limit = 0;
};

/// The start of a shell command line whose program may start only `count` threads, as a process at its limit of
/// threads (`ulimit -u`, a control group's `pids.max`) is refused every further one: a stand-in for the system's
/// `pthread_create` is loaded ahead of the program's libraries, so that the count is exact from the first thread that
/// a library starts as it is loaded.
std::string threadsAllowed(unsigned count);

} // namespace TestSupport
