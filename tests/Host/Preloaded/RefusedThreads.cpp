// Loaded ahead of a program's own libraries, this stands for a process at its limit of threads: after the first
// VANTREL_THREADS_ALLOWED threads, the system refuses every other.

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <dlfcn.h>
#include <pthread.h>

extern "C" [[gnu::visibility("default")]] int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                                                             void* (*start)(void*), void* argument)
{
    static std::atomic<int> made{0};
    static const char* const allowed = std::getenv("VANTREL_THREADS_ALLOWED");
    if (allowed && made.fetch_add(1) >= std::atoi(allowed))
        return EAGAIN;
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto create = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    return create(thread, attributes, start, argument);
}
