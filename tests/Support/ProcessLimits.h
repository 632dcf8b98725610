#pragma once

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

    /// Whether the undefined-behaviour sanitizer checks this process. It checks the class of a polymorphic object
    /// through a pipe of its own the first time that it meets that class, so with no descriptor left it takes every
    /// class that it meets anew for a wrong one and stops the test: descriptors cannot run out under it.
    static bool neededBySanitizer();

private:
    rlimit m_before{};
    rlim_t m_limit = 0;
};

} // namespace TestSupport
