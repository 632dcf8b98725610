#include "Kiv/DataIO/ConfinedFile.h"

#include "Kiv/DataIO/DocumentPaths.h"
#include "Kiv/DataIO/FileHandler.h"
#include "Kiv/Utilities/StringHelper.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace Kiv::DataIO;
using namespace TestSupport;
using Kiv::Utilities::StringHelper;
namespace fs = std::filesystem;

const std::string nonAscii = "vid\u00e9o \u65e5.mxf";

/// A package folder with files, a folder and links that stay inside it or lead out, beside a file outside it.
class Package {
public:
    Package()
    {
        fs::create_directories(folder() / "sub");
        writeFile(folder() / "v.mxf", "inside");
        writeFile(folder() / nonAscii, "named");
        writeFile(m_root.file("outside.mxf"), "outside");
        fs::create_symlink("v.mxf", folder() / "alias");
        fs::create_symlink("../v.mxf", folder() / "sub" / "back");
        fs::create_symlink(folder() / "v.mxf", folder() / "absolute");
        fs::create_symlink(m_root.file("outside.mxf"), folder() / "out");
        fs::create_directory_symlink("..", folder() / "up");
        fs::create_symlink("/proc/self/cwd", folder() / "magic");
    }

    fs::path folder() const { return fs::path(m_root.path()) / "package"; }
    std::wstring wideFolder() const { return StringHelper::utf8ToWString(folder().c_str()); }

    static void writeFile(const fs::path& path, const std::string& text)
    {
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(file, 0);
        ASSERT_EQ(::write(file, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(file);
    }

private:
    TempDirectory m_root;
};

/// What was opened, or the name of the error.
std::string outcome(int descriptor)
{
    if (descriptor < 0)
        return std::strerror(errno);
    char bytes[16] = {};
    const ssize_t count = ::read(descriptor, bytes, sizeof bytes);
    ::close(descriptor);
    return std::string(bytes, count > 0 ? count : 0);
}

std::string text(const std::wstring& path)
{
    const auto bytes = FileHandler::readAll(path);
    return {bytes.begin(), bytes.end()};
}

TEST(ConfinedFile, OpensBeneathItsFolderAndThroughNoLinkThatLeadsOut)
{
    const Package package;
    const UniqueDescriptor folder(::open(package.folder().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_GE(folder.get(), 0);
    const std::string outside = std::strerror(EXDEV), link = std::strerror(ELOOP), missing = std::strerror(ENOENT);
    const struct {
        std::string relative, byKernel, byWalking;
    } cases[] = {
        {"v.mxf", "inside", "inside"},
        {"./sub/../v.mxf", "inside", "inside"},
        {nonAscii, "named", "named"},
        // The walk follows no link at all, not even one that stays inside.
        {"alias", "inside", link},
        {"sub/back", "inside", link},
        {"absolute", outside, link},
        {"out", outside, link},
        {"up/outside.mxf", outside, link},
        {"magic", outside, link},
        {"../outside.mxf", outside, outside},
        {"sub/../../outside.mxf", outside, outside},
        {"missing", missing, missing},
    };
    // Where the kernel lacks the call, the walk stands in for it.
    const bool byKernel = kernelResolvesBeneath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        EXPECT_EQ(outcome(openBeneath(folder.get(), c.relative)), byKernel ? c.byKernel : c.byWalking);
        EXPECT_EQ(outcome(openWalkingBeneath(folder.get(), c.relative)), c.byWalking);
    }
}

TEST(ConfinedFile, ReadsOnlyTheFileThatWasCheckedWhileItLives)
{
    const auto replaceBy = [](const fs::path& file, const std::function<void(const fs::path&)>& make) {
        const fs::path made = file.string() + ".new";
        make(made);
        fs::rename(made, file);
    };
    const struct {
        const char* name;
        std::string relative;
        std::function<void(const Package&)> swap;
    } swaps[] = {
        {"file for a link out", "v.mxf",
         [&](const Package& p) {
             replaceBy(p.folder() / "v.mxf",
                       [&](const fs::path& made) { fs::create_symlink(p.folder() / ".." / "outside.mxf", made); });
         }},
        {"file for another file", nonAscii,
         [&](const Package& p) {
             replaceBy(p.folder() / nonAscii, [](const fs::path& made) { Package::writeFile(made, "other"); });
         }},
        {"file for a pipe", "v.mxf",
         [&](const Package& p) {
             replaceBy(p.folder() / "v.mxf", [](const fs::path& made) { ASSERT_EQ(::mkfifo(made.c_str(), 0600), 0); });
         }},
        {"folder on the way for a link out", "sub/w.mxf",
         [&](const Package& p) {
             fs::remove_all(p.folder() / "sub");
             fs::create_directory_symlink(p.folder() / "..", p.folder() / "sub");
             Package::writeFile(p.folder() / ".." / "w.mxf", "outside");
         }},
        {"package folder for another", "v.mxf",
         [&](const Package& p) {
             fs::rename(p.folder(), p.folder().string() + ".old");
             fs::create_directory(p.folder());
             Package::writeFile(p.folder() / "v.mxf", "other");
         }},
    };
    for (const auto& [name, relative, swap] : swaps) {
        SCOPED_TRACE(name);
        const Package package;
        Package::writeFile(package.folder() / "sub" / "w.mxf", "inside");
        const std::wstring written = StringHelper::utf8ToWString(relative.c_str());
        const auto checked = resolveInFolder(package.wideFolder(), written, L"doc.xml");
        EXPECT_NE(text(checked->path()), "");
        swap(package);
        EXPECT_THROW_MESSAGE(FileHandler(checked->path(), FileIO::OpenForRead),
                             Vantrel::Exceptions::OperationNotAllowed,
                             L"' is no longer the one checked inside the folder '" + package.wideFolder() +
                                 L"': it was replaced, or a link that leads out of the folder stands on its way.");
    }

    // Once no document names it, the path is a host's like any other, and its links are followed.
    const Package package;
    auto linked = resolveInFolder(package.wideFolder(), L"alias", L"doc.xml");
    fs::remove(package.folder() / "v.mxf");
    fs::rename(package.folder() / "out", package.folder() / "v.mxf");
    EXPECT_THROW(text(linked->path()), Vantrel::Exceptions::OperationNotAllowed);
    const std::wstring path = linked->path();
    linked.reset();
    EXPECT_EQ(text(path), "outside");

    // A file that is gone is reported as missing, as it is for any reader.
    Package::writeFile(package.folder() / "v.mxf.new", "inside");
    fs::rename(package.folder() / "v.mxf.new", package.folder() / "v.mxf");
    const auto checked = resolveInFolder(package.wideFolder(), L"sub\\..\\v.mxf", L"doc.xml");
    EXPECT_EQ(text(checked->path()), "inside");
    fs::remove(package.folder() / "v.mxf");
    EXPECT_THROW_MESSAGE(FileHandler(checked->path(), FileIO::OpenForRead), Vantrel::Exceptions::IOError,
                         L"to read it: No such file or directory.");
    // No file has a name with a zero character: the system would take the name to end there.
    EXPECT_THROW_MESSAGE(resolveInFolder(package.wideFolder(), std::wstring(L"x/../v.mxf\0/..", 14), L"doc.xml"),
                         Vantrel::Exceptions::OperationNotAllowed,
                         L"names the path 'x/../v.mxf\\0/..', which holds a zero character.");
    // One that was not there at the check may come, and is read as long as it lies beneath the folder.
    const auto later = resolveInFolder(package.wideFolder(), L"later.mxf", L"doc.xml");
    Package::writeFile(package.folder() / "later.mxf", "later");
    EXPECT_EQ(text(later->path()), "later");
    // The kernel climbs out of no folder that is not there, so such a path names no file, whatever lies where its
    // text leads: the reader would have reported that file, or a folder, as missing. The walk that stands in where the
    // kernel cannot resolve beneath a folder takes ".." by the text.
    for (const wchar_t* written : {L"x/../later.mxf", L"sub/x/..", L"sub/.sub/.."}) {
        if (!kernelResolvesBeneath())
            break;
        EXPECT_THROW_MESSAGE(
            resolveInFolder(package.wideFolder(), written, L"doc.xml"), Vantrel::Exceptions::OperationNotAllowed,
            std::wstring(L"names the path '") + written + L"', which climbs out of a folder that does not exist.");
    }
}

TEST(ConfinedFile, JobsCheckAndReadTheSameFilesAtOnce)
{
    // Readers open files on their own threads while other jobs check the same package and let it go.
    const Package package;
    std::vector<std::jthread> jobs;
    for (int job = 0; job < 4; ++job) {
        jobs.emplace_back([&package, job] {
            for (int round = 0; round < 50; ++round) {
                const auto checked = resolveInFolder(package.wideFolder(), job % 2 ? L"v.mxf" : L"alias", L"doc.xml");
                EXPECT_EQ(text(checked->path()), "inside");
            }
        });
    }
}

TEST(ConfinedFile, OpensThroughAParentFolderWhileFilesAreRenamedElsewhere)
{
    // The kernel gives up a walk up through ".." when any rename in the system races it, and asks for a retry: a job
    // beside others that write their files must not take that for a refusal.
    const Package package;
    const TempDirectory busy;
    std::atomic<bool> done = false;
    std::jthread renamer([&] {
        Package::writeFile(busy.file("a"), "a");
        for (int round = 0; !done; ++round)
            fs::rename(busy.file(round % 2 ? "b" : "a"), busy.file(round % 2 ? "a" : "b"));
    });
    const UniqueDescriptor folder(::open(package.folder().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_GE(folder.get(), 0);
    std::map<std::string, int> outcomes;
    for (int round = 0; round < 50000; ++round)
        ++outcomes[outcome(openBeneath(folder.get(), "sub/../sub/../v.mxf"))];
    done = true;
    EXPECT_EQ(outcomes, (std::map<std::string, int>{{"inside", 50000}}));
}

} // namespace
