#include "tests/Support/ProcessLimits.h"

#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

// Present only where the undefined-behaviour sanitizer is linked in.
extern "C" __attribute__((weak)) void __ubsan_handle_dynamic_type_cache_miss_abort(void*, void*, void*);

namespace TestSupport {

bool DescriptorsRunOut::neededBySanitizer()
{
    return __ubsan_handle_dynamic_type_cache_miss_abort != nullptr;
}

DescriptorsRunOut::DescriptorsRunOut(unsigned spare)
{
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (lowestFree < 0 || ::getrlimit(RLIMIT_NOFILE, &m_before) != 0)
        throw std::runtime_error("the limit of descriptors cannot be read");
    ::close(lowestFree);
    m_limit = static_cast<rlim_t>(lowestFree) + spare;
    const rlimit lowered{m_limit, m_before.rlim_max};
    if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0)
        throw std::runtime_error("the limit of descriptors cannot be lowered");
}

DescriptorsRunOut::~DescriptorsRunOut()
{
    ::setrlimit(RLIMIT_NOFILE, &m_before);
}

std::string threadsAllowed(unsigned count)
{
    // The address sanitizer wants to be the first library loaded, which the stand-in is instead.
    return "ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 VANTREL_THREADS_ALLOWED=" + std::to_string(count) +
           " LD_PRELOAD=" VANTREL_REFUSED_THREADS " ";
}

} // namespace TestSupport
