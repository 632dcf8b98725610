/*
 * Words the errors behind which a limit of the process or the system stands, adding the limit's
 * current value where it can be read.
 */
#include "platform/Machine/SystemError.h"

#include <cerrno>
#include <system_error>

#include <sys/resource.h>

namespace Machine {

bool isOutOfDescriptors(int error) noexcept
{
    return error == EMFILE || error == ENFILE;
}

std::string limitMet(int error)
{
    if (error == ENFILE)
        return "(the system has no file descriptor left: its table of open files is full)";
    if (error != EMFILE)
        return "";
    rlimit limit{};
    // With no bound, or none that can be read, there is no number to give, so the text does
    // without one.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return "(the process has no file descriptor left)";
    return "(the process has no file descriptor left: all " + std::to_string(limit.rlim_cur) +
           " that its limit allows are open)";
}

std::string systemErrorText(int error)
{
    // The error comes in as an argument, so it does not matter if the calls made here change
    // errno.
    const std::string limit = limitMet(error);
    const std::string text = std::generic_category().message(error);
    return limit.empty() ? text : text + ' ' + limit;
}

std::string addressSpaceLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return "";
    // The limit is in bytes and the shift makes MiB of it: 4294967296 becomes 4096.
    return "(the process may map at most " + std::to_string(limit.rlim_cur >> 20) +
           " MiB, which its limit of address space allows)";
}

} // namespace Machine
