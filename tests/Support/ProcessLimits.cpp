#include "tests/Support/ProcessLimits.h"

#include "tests/Support/Command.h"
#include "tests/Support/TempDirectory.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

// Present only where the undefined-behaviour sanitizer is linked in.
extern "C" __attribute__((weak)) void __ubsan_handle_dynamic_type_cache_miss_abort(void*, void*, void*);

namespace TestSupport {
namespace {

/// Set in the environment of the child that runs a test in place of its parent.
constexpr char childMark[] = "VANTREL_TEST_WITHOUT_CLASS_CHECKS";

/// The sanitizer reads its suppressions with its first report, for which it needs a descriptor: this makes that report
/// now, a wrong class that the suppressions drop, while descriptors are left.
[[gnu::noinline]] void readSanitizerSuppressions()
{
    struct Base {
        virtual ~Base() = default;
    };
    struct Taken : Base {};
    struct Given : Base {};
    const std::unique_ptr<Base> given = std::make_unique<Given>();
    [[maybe_unused]] Taken* volatile taken = static_cast<Taken*>(given.get());
}

} // namespace

bool DescriptorsRunOut::leftToAChild()
{
    if (!__ubsan_handle_dynamic_type_cache_miss_abort)
        return false;
    if (std::getenv(childMark)) {
        readSanitizerSuppressions();
        return false;
    }
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    // A report that is suppressed by its kind and file is dropped before anything else is looked up, so the child
    // needs no descriptor for it.
    const TempDirectory folder;
    writeFile(folder.file("suppressions"), "vptr:*\n");
    const char* const options = std::getenv("UBSAN_OPTIONS");
    const std::string childOptions = std::string(options && *options ? std::string(options) + ":" : "") +
                                     "suppressions=" + folder.file("suppressions");
    const CommandResult child = runCommand(std::string(childMark) + "=1 UBSAN_OPTIONS=" + shellQuoted(childOptions) +
                                               " " + shellQuoted(std::filesystem::read_symlink("/proc/self/exe")) +
                                               " --gtest_filter=" + shellQuoted(name) + " 2>&1",
                                           std::chrono::minutes(2));
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_THAT(child.output, testing::HasSubstr("[       OK ] " + name)) << "the child did not run the test";
    return true;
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
