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

namespace {

class LeakCheckWhenTheTestsHaveEnded final : public testing::Environment {
public:
    void TearDown() override { __lsan_do_leak_check(); }
};

[[maybe_unused]] testing::Environment* const leakCheck =
    testing::AddGlobalTestEnvironment(new LeakCheckWhenTheTestsHaveEnded);

} // namespace
