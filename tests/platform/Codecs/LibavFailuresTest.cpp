/*
 * Checks the texts that checkLibav() makes of libav error codes, first under the limits the test
 * starts with and then under a bound on address space. Its first expectations hold only where no
 * such bound is set at the start.
 */
#include "platform/Codecs/Engine/Libav.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <sys/resource.h>

namespace {

std::string failureOf(int result)
{
    try {
        codecs::checkLibav(result, "Encoding failed");
    } catch (const codecs::CodecError& failure) {
        return failure.what();
    }
    return "no failure";
}

TEST(LibavFailures, SayWhereMemoryOrThreadsCouldNotBeHadAndUnderWhichLimit)
{
    const std::string inside = "Encoding failed: the codec failed inside, where it could not have the memory or a "
                               "thread that it needs";
    EXPECT_EQ(failureOf(0), "no failure");
    EXPECT_EQ(failureOf(AVERROR(EPERM)), inside + '.');
    EXPECT_EQ(failureOf(AVERROR(ENOMEM)), "Encoding failed: Cannot allocate memory.");
    EXPECT_EQ(failureOf(AVERROR_INVALIDDATA), "Encoding failed: Invalid data found when processing input.");

    // A bound far above what the process maps, as `ulimit -v` sets one.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &before), 0);
    const rlim_t mebibytes = rlim_t{1} << 40;
    // The hard limit is kept, because an unprivileged process could not raise it again. The soft
    // limit is 2^40 MiB, or 2^60 bytes, and applies to the whole process until it is put back at
    // the end.
    const rlimit bounded{mebibytes << 20, before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &bounded), 0);
    const std::string limit = " (the process may map at most " + std::to_string(mebibytes) +
                              " MiB, which its limit of address space allows).";
    EXPECT_EQ(failureOf(AVERROR(EPERM)), inside + limit);
    EXPECT_EQ(failureOf(AVERROR(ENOMEM)), "Encoding failed: Cannot allocate memory" + limit);
    EXPECT_EQ(failureOf(AVERROR_EXTERNAL), "Encoding failed: Generic error in an external library" + limit);
    // Bad input has nothing to do with memory, so the limit is not mentioned.
    EXPECT_EQ(failureOf(AVERROR_INVALIDDATA), "Encoding failed: Invalid data found when processing input.");
    ::setrlimit(RLIMIT_AS, &before);
}

} // namespace
