/*
 * Checks that a claim of a folder shuts out a second claim, made in the same process or in another
 * one, until the last hold of it is released. A refused claim is a normal result that isRefused
 * tells, while a claim that cannot be tried at all, for want of a descriptor, throws. Claims are
 * released by destroying them, so the order and the scope of the objects decide what each check
 * sees.
 */
#include "Kiv/DataIO/FolderClaim.h"

#include "Kiv/Utilities/StringHelper.h"
#include "tests/Support/Command.h"
#include "tests/Support/ErrnoOfAllocations.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/ProcessLimits.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

using Kiv::DataIO::FolderClaim;

// The folder helpers give narrow paths and FolderClaim takes wide ones.
std::wstring wide(const std::string& path)
{
    return Kiv::Utilities::StringHelper::stringToWstring(path);
}

TEST(FolderClaim, IsRefusedUnderAnyNameOfTheFolderUntilItsLastHoldIsReleased)
{
    const TestSupport::TempDirectory folder;
    const std::string clip = folder.file("Clip01");
    std::filesystem::create_directories(clip + "/Takes");
    std::filesystem::create_directory_symlink(clip, folder.file("link"));
    // One folder under four names: its own, a symbolic link, a path that goes through a child and
    // back, and a trailing slash. Comparing the text of the paths would take them for different
    // folders.
    const std::string names[] = {clip, folder.file("link"), clip + "/Takes/..", clip + "/"};

    // Optionals let the test release the claim and its further hold one at a time.
    std::optional<FolderClaim> claim(std::in_place, wide(clip));
    ASSERT_FALSE(claim->isRefused());
    std::optional<FolderClaim> hold = claim->share();
    EXPECT_FALSE(hold->isRefused());
    // The first claim goes while the shared hold stays, and the folder must remain claimed.
    claim.reset();
    for (const std::string& name : names)
        EXPECT_TRUE(FolderClaim(wide(name)).isRefused()) << name << " while a hold is left";
    hold.reset();
    // Each claim here is a temporary that is released at the end of its statement, so one name
    // does not block the next.
    for (const std::string& name : names)
        EXPECT_FALSE(FolderClaim(wide(name)).isRefused()) << name << " once every hold is released";
    EXPECT_FALSE(FolderClaim(wide(folder.file("Clip01/Takes"))).isRefused()) << "a folder inside is another folder";
}

TEST(FolderClaim, ThatCannotBeHadForWantOfDescriptorsSaysSo)
{
    if (TestSupport::DescriptorsRunOut::leftToAChild())
        return;
    const TestSupport::TempDirectory folder;
    // Taken while descriptors are still to be had, because share is to fail later on a claim that
    // is itself good.
    const FolderClaim claim(wide(folder.path()));
    const TestSupport::DescriptorsRunOut runOut;
    // The reason is the system's, whatever the calls after it leave in errno.
    const TestSupport::ErrnoOfAllocations allocations(ENOMEM);
    const std::wstring limit = L"Too many open files (the process has no file descriptor left: all " +
                               std::to_wstring(runOut.limit()) + L" that its limit allows are open).";
    EXPECT_THROW_MESSAGE(FolderClaim(wide(folder.path())), Vantrel::Exceptions::IOError,
                         L"Cannot open the folder '" + wide(folder.path()) + L"': " + limit);
    // A further hold needs a descriptor too, and reports the same limit under its own heading.
    EXPECT_THROW_MESSAGE(claim.share(), Vantrel::Exceptions::IOError,
                         L"Cannot take a further hold of the claim of a folder that the job writes into: " + limit);
}

TEST(FolderClaim, HeldByAnotherProcessIsRefusedAndLeftToTheNextOnceThatIsKilled)
{
    // The other process takes util-linux's lock of the folder, which is the same lock, and holds it as the shell that
    // runs the command becomes `sleep`.
    const TestSupport::TempDirectory folder;
    const std::string clip = folder.file("Clip01");
    std::filesystem::create_directory(clip);
    // The shell opens the folder as descriptor 9, locks it and only then prints its process
    // number. 'exec' keeps both the number and the descriptor, so the printed number is that of
    // the process holding the lock.
    const std::string command =
        "exec 9<" + TestSupport::shellQuoted(clip) + " && flock -x 9 && echo $$ && exec sleep 600";
    FILE* const other = ::popen(command.c_str(), "r");
    ASSERT_NE(other, nullptr);
    pid_t holder = 0;
    // Reading the number also waits for the lock, since it is printed after the lock is taken.
    // Without it the claim below could come first.
    ASSERT_EQ(std::fscanf(other, "%d", &holder), 1);
    EXPECT_TRUE(FolderClaim(wide(clip)).isRefused()) << "while the other process holds it";
    ::kill(holder, SIGKILL);
    ::pclose(other);
    // pclose has waited for the killed process to end, so its descriptor is closed and the lock
    // gone by now.
    EXPECT_FALSE(FolderClaim(wide(clip)).isRefused()) << "once the process that held it is gone";
}

} // namespace
