#pragma once

#include <string>

namespace Machine {

/// Whether `error` (an `errno` value) says that the process, or the whole system, has no file descriptor left: a
/// limit met, which no file's state explains and which the system's own text leaves unsaid.
bool isOutOfDescriptors(int error) noexcept;

/// Where `error` says that descriptors ran out, which limit was met, in parentheses: the process's, with the number
/// that it allows (as `ulimit -n` sets it), or the system's. Empty for any other error.
std::string limitMet(int error);

/// The system's text for `error`, followed by `limitMet`.
std::string systemErrorText(int error);

/// Where the process may map only so much (as `ulimit -v` sets it), that bound in parentheses, since memory and the
/// stacks of threads are refused under it long before the machine's memory is taken. Empty where it has none.
std::string addressSpaceLimit();

} // namespace Machine
