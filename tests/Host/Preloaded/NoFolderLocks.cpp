// Loaded ahead of a program's own libraries, this stands for a file system that keeps no locks of whole folders, as a
// share mounted without its lock service does: each is refused as one that the system cannot keep.

#include <cerrno>

#include <dlfcn.h>
#include <sys/file.h>
#include <sys/stat.h>

extern "C" [[gnu::visibility("default")]] int flock(int descriptor, int operation)
{
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        errno = ENOLCK;
        return -1;
    }
    using Lock = int (*)(int, int);
    static const auto lock = reinterpret_cast<Lock>(::dlsym(RTLD_NEXT, "flock"));
    return lock(descriptor, operation);
}
