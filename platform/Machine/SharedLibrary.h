#pragma once

#include <string>

// The libraries that only some jobs need are opened on first use, so that no other process pays for their loading,
// and stay open until the process ends.

namespace Machine {

/// Opens the library `file` for good, with its symbols kept to itself and its functions bound on their first call. A
/// soname is looked for where the loader looks for the libraries that a program needs; a name with a slash is a path.
/// Null when it cannot be opened: `loaderFailure` then says why.
void* openForGood(const char* file) noexcept;

/// Whether the library `file` is in the process already; this never loads it.
bool isLoaded(const char* file) noexcept;

/// The symbol `name` of the library that `handle` holds, or of those that it needs, in the loader's order; null if
/// none has it.
void* findSymbol(void* handle, const char* name) noexcept;

/// The loader's reason for the last failure of this thread, or "no reason given".
std::string loaderFailure();

/// Opens `file` as `openForGood` does, or throws what `failure(reason)` gives for the loader's reason.
template <class Failure>
void* openLibrary(const char* file, Failure&& failure)
{
    if (void* handle = openForGood(file))
        return handle;
    throw failure(loaderFailure());
}

/// Sets `function` to the function `name` as `findSymbol` finds it, or throws what `failure(name)` gives.
template <class Function, class Failure>
void resolveFunction(void* handle, const char* name, Function& function, Failure&& failure)
{
    function = reinterpret_cast<Function>(findSymbol(handle, name));
    if (!function)
        throw failure(name);
}

} // namespace Machine
