// Loaded ahead of a program's own libraries, this stands for a file system that makes no unnamed files (O_TMPFILE),
// as many shares do: each is refused as one that the file system does not support. With VANTREL_KILL_AT_TEMPORARY set
// in the environment, the process is killed (SIGKILL) as it first writes into a hidden file whose name ends in ".tmp",
// as a process killed while it saves a file through a temporary one.

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <string>
#include <string_view>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

template <class Function>
Function* next(const char* name)
{
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

using Open = int(const char*, int, ...);

/// Refuses an unnamed file, and opens anything else as `real` does.
int openUnlessUnnamed(Open* real, const char* path, int flags, va_list arguments)
{
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const mode_t mode = (flags & O_CREAT) != 0 ? va_arg(arguments, mode_t) : 0;
    return real(path, flags, mode);
}

/// Kills the process where it is about to write into a hidden temporary file, if told to.
void killIfTemporary(int descriptor)
{
    if (!std::getenv("VANTREL_KILL_AT_TEMPORARY"))
        return;
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    if (length <= 0)
        return;
    const std::string_view path(target, static_cast<std::size_t>(length));
    const std::string_view name = path.substr(path.rfind('/') + 1);
    if (name.starts_with('.') && name.ends_with(".tmp"))
        ::kill(::getpid(), SIGKILL);
}

} // namespace

extern "C" {

[[gnu::visibility("default")]] int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    static Open* const real = next<Open>("open");
    const int descriptor = openUnlessUnnamed(real, path, flags, arguments);
    va_end(arguments);
    return descriptor;
}

[[gnu::visibility("default")]] int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    static Open* const real = next<Open>("open64");
    const int descriptor = openUnlessUnnamed(real, path, flags, arguments);
    va_end(arguments);
    return descriptor;
}

[[gnu::visibility("default")]] ssize_t write(int descriptor, const void* data, size_t count)
{
    killIfTemporary(descriptor);
    using Write = ssize_t(int, const void*, size_t);
    static Write* const real = next<Write>("write");
    return real(descriptor, data, count);
}

[[gnu::visibility("default")]] ssize_t pwritev(int descriptor, const iovec* pieces, int count, off_t offset)
{
    killIfTemporary(descriptor);
    using WriteVector = ssize_t(int, const iovec*, int, off_t);
    static WriteVector* const real = next<WriteVector>("pwritev");
    return real(descriptor, pieces, count, offset);
}

} // extern "C"
