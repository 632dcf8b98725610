// Under the address sanitizer, a test program looks for leaks once its tests have ended, while the process still
// holds what it holds, and not at exit: the exit handlers of a library that it opened during the run may empty a
// static table without deleting what the table points to, as Xalan does with the extension functions that its start
// installs (its terminate deletes them), and a check after them would take those for leaks.

#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

// libx264 keeps what a failed open of its encoder allocated, as where the system refuses its threads: its fail path
// frees the encoder alone. Nothing of ours holds those blocks; a context of libavcodec's that we failed to free would
// still be reported, as libavcodec allocates it.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libx264.so\n";
}

// GCC 12's leak checker takes a block of dynamic TLS that lies 16 bytes past a page boundary for one that glibc 2.19
// allocated with a header in front, and reads those 16 bytes as the block's size and start. Under the address
// sanitizer they are its allocator's own header of the block, so that the check scans from a small address over
// gigabytes and dies ("Tracer caught signal 11: addr=0xf78"). Without the interception of `__tls_get_addr` the blocks
// are reached through the thread's vector of them, as any allocation is, and nothing is taken for a root that is not
// one.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options()
{
    return "intercept_tls_get_addr=0";
}

namespace {

class LeakCheckWhenTheTestsHaveEnded final : public testing::Environment {
public:
    void TearDown() override { __lsan_do_leak_check(); }
};

[[maybe_unused]] testing::Environment* const leakCheck =
    testing::AddGlobalTestEnvironment(new LeakCheckWhenTheTestsHaveEnded);

} // namespace
