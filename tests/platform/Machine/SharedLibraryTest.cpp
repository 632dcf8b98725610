#include "platform/Machine/SharedLibrary.h"
#include "tests/Support/ProcessLimits.h"
#include "tests/Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

struct Refused {
    std::string reason;
};

TEST(SharedLibraries, ThatCannotBeOpenedFailWithTheLoadersReason)
{
    const TestSupport::TempDirectory folder;
    const std::string notALibrary = folder.file("libnot-a-library.so.1");
    TestSupport::writeFile(notALibrary, "no library\n");
    const struct {
        std::string file;
        std::string reason;
    } cases[] = {
        {"libvantrel-nowhere.so.7",
         "libvantrel-nowhere.so.7: cannot open shared object file: No such file or directory"},
        {notALibrary, notALibrary + ": file too short"},
    };
    for (const auto& row : cases) {
        try {
            Machine::openLibrary(row.file.c_str(), [](const std::string& reason) { return Refused{reason}; });
            ADD_FAILURE() << row.file << " was opened";
        } catch (const Refused& refusal) {
            EXPECT_EQ(refusal.reason, row.reason);
        }
    }
}

TEST(SharedLibraries, ThatCannotBeOpenedForWantOfDescriptorsNameTheLimit)
{
    const TestSupport::TempDirectory folder;
    const std::string library = folder.file("libvantrel-any.so.1");
    TestSupport::writeFile(library, "no library\n");
    const TestSupport::DescriptorsRunOut runOut;
    try {
        Machine::openLibrary(library.c_str(), [](const std::string& reason) { return Refused{reason}; });
        ADD_FAILURE() << library << " was opened";
    } catch (const Refused& refusal) {
        EXPECT_EQ(refusal.reason, library +
                                      ": cannot open shared object file: Too many open files (the process has "
                                      "no file descriptor left: all " +
                                      std::to_string(runOut.limit()) + " that its limit allows are open)");
    }
}

TEST(SharedLibraries, FindTheFunctionsOfTheLibrariesThatTheyNeed)
{
    // libstdc++ holds no abs of its own: the C library that it needs does.
    void* handle = Machine::openLibrary("libstdc++.so.6", [](const std::string& reason) { return Refused{reason}; });
    int (*absolute)(int) = nullptr;
    const auto lacking = [](const char* name) { return std::runtime_error(std::string("lacks ") + name); };
    Machine::resolveFunction(handle, "abs", absolute, lacking);
    ASSERT_NE(absolute, nullptr);
    EXPECT_EQ(absolute(-3), 3);

    void (*missing)() = nullptr;
    try {
        Machine::resolveFunction(handle, "vantrelNoSuchFunction", missing, lacking);
        ADD_FAILURE() << "a function that no library has was found";
    } catch (const std::runtime_error& refusal) {
        EXPECT_STREQ(refusal.what(), "lacks vantrelNoSuchFunction");
    }
    EXPECT_EQ(missing, nullptr);
}

} // namespace
