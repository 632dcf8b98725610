#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/Probe.h"
#include "tests/Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace TestSupport;

/// Picture elements of DV25 at 25 frames a second are of one size.
constexpr std::size_t dvPictureBytes = 144'000;

/// The pictures that a file holds whole, by ffprobe's sizes of the packets. ffprobe fails on the cut end, after
/// listing the packets before it.
std::size_t wholeDvPictures(const std::string& path)
{
    std::istringstream sizes(runCommand("ffprobe -v fatal -select_streams v:0 -show_entries packet=size "
                                        "-of default=nw=1:nk=1 " +
                                        shellQuoted(path))
                                 .output);
    std::size_t whole = 0;
    for (std::size_t size = 0; sizes >> size;)
        whole += size == dvPictureBytes;
    return whole;
}

/// Rewraps `source` into `target`, with the options of `convert` given, in a process of its own, which is killed once
/// `isFarEnough` holds. The rewrap reads a copy of `source` that grows as the target does and never gets its last
/// tenth, so that it cannot finish before it is killed, however the machine's load paces the two processes.
void killRewrapWhen(const std::string& source, const std::string& target, const std::vector<std::string>& options,
                    const std::function<bool()>& isFarEnough)
{
    const std::string growing = std::filesystem::path(target).replace_filename("growing.mxf").string();
    std::ifstream input(source, std::ios::binary);
    std::ofstream copy(growing, std::ios::binary);
    const std::uintmax_t withheld = std::filesystem::file_size(source) / 10;
    std::uintmax_t copied = 0;
    const auto grow = [&](std::uintmax_t count) {
        std::vector<char> piece(std::min(count, std::filesystem::file_size(source) - withheld - copied));
        input.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        copy.write(piece.data(), input.gcount());
        copy.flush();
        copied += static_cast<std::uintmax_t>(input.gcount());
    };
    grow(std::filesystem::file_size(source) * 3 / 10);

    const std::string program = std::string(VANTREL_EXAMPLES_FOLDER) + "/convert";
    std::vector<std::string> arguments{program, "--wait", "600000"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {growing, target});
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t writer = 0;
    ASSERT_EQ(::posix_spawn(&writer, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);

    int status = 0;
    pid_t ended = 0;
    while (!isFarEnough() && (ended = ::waitpid(writer, &status, WNOHANG)) == 0) {
        grow(256 * 1024);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(ended, 0) << "the rewrap ended before it was killed, with status " << status;
    ::kill(writer, SIGKILL);
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
}

std::uintmax_t sizeOf(const std::string& path)
{
    std::error_code missing;
    const std::uintmax_t size = std::filesystem::file_size(path, missing);
    return missing ? 0 : size;
}

void killRewrapAfter(const std::string& source, const std::string& target, std::uintmax_t bytes)
{
    killRewrapWhen(source, target, {}, [&] { return sizeOf(target) >= bytes; });
}

TEST(KilledWriter, LeavesAnOP1aFileWhoseWholeFramesTheLibraryReads)
{
    const std::string source = op1aClip({.coding = ClipCoding::DV25, .frames = 500, .channels = 2});
    const TempDirectory folder;
    const std::string killed = folder.file("killed.mxf");
    killRewrapAfter(source, killed, 10'000'000);
    const std::size_t whole = wholeDvPictures(killed);
    ASSERT_GT(whole, 0u);

    // Without a footer the file is read as one that may still grow, until it has not grown for the job's wait. The
    // job then writes what it could read, and fails, saying where the file ends. The wait is long enough for the rest
    // of the job: a chain that a busy machine held back for three more waits would rightly be aborted as stalled.
    HostJob job(killed, folder.file("back.mxf"));
    job.hangInterval = 1000;
    EXPECT_THROW_MESSAGE(job.run(), Vantrel::Exceptions::NotEnoughData, wide(killed) + L"' ends early");
    ASSERT_FALSE(job.warnings.empty());
    EXPECT_NE(job.warnings.back().find(L"ends early"), std::wstring::npos) << "the last warning hides the loss";

    std::vector<std::string> expected = pictureChecksums(source);
    expected.resize(whole);
    EXPECT_EQ(pictureChecksums(folder.file("back.mxf")), expected);
}

TEST(KilledWriter, LeavesAFileFromWhichAMasterClipIsMadeAndKeptThoughTheJobFails)
{
    const std::string source = op1aClip({.coding = ClipCoding::DV25, .frames = 500, .channels = 2});
    const TempDirectory folder;
    const std::string killed = folder.file("killed.mxf");
    killRewrapAfter(source, killed, 10'000'000);

    // The target finishes its clip with what could be read, so the failure of the job leaves it, and its head frame.
    const std::string clip = folder.file("Clip01");
    HostJob job(killed, clip);
    job.target().assetKind(Vantrel::AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    job.target().metaFilePath(wide(clip).c_str());
    job.hangInterval = 1000;
    EXPECT_THROW(job.run(), Vantrel::Exceptions::NotEnoughData);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(clip))
        names.push_back(entry.path().extension().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".aaf", ".jpg", ".mxf", ".mxf", ".mxf"}));
}

TEST(KilledWriter, LeavesAClipFolderThatTheNextJobWritesItsClipIntoWithoutHandCleaning)
{
    // The killed job left its head frame, which the next job took for the user's, and refused the folder for.
    const std::string source = op1aClip({.coding = ClipCoding::DV25, .frames = 500, .channels = 2});
    const TempDirectory folder;
    const std::string clip = folder.file("Clip01");
    const std::string headFrame = clip + "/Clip01.jpg";
    const auto unfinishedAtoms = [&] {
        std::vector<std::string> atoms;
        std::error_code missing;
        for (const auto& entry : std::filesystem::directory_iterator(clip + "/Creating", missing))
            atoms.push_back(entry.path().string());
        std::sort(atoms.begin(), atoms.end());
        return atoms;
    };
    killRewrapWhen(source, clip, {"--to", "opatom"}, [&] {
        const std::vector<std::string> atoms = unfinishedAtoms();
        return sizeOf(headFrame) > 0 && !atoms.empty() && sizeOf(atoms.front()) > 1'000'000;
    });
    const std::vector<std::string> left = unfinishedAtoms();
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(std::filesystem::exists(clip + "/Clip01.aaf"));
    // A copy of it, as a user makes one, is no job's.
    const std::string userClip = folder.file("Clip02");
    std::filesystem::create_directory(userClip);
    std::filesystem::copy_file(headFrame, userClip + "/Clip02.jpg");

    const CommandResult next = runCommand(std::string(VANTREL_EXAMPLES_FOLDER) + "/convert --to opatom " +
                                          shellQuoted(source) + " " + shellQuoted(clip) + " 2>&1");
    ASSERT_EQ(next.exitCode, 0) << next.output;
    EXPECT_TRUE(std::filesystem::exists(clip + "/Clip01.aaf"));
    std::vector<std::string> atoms;
    for (const auto& entry : std::filesystem::directory_iterator(clip)) {
        if (entry.path().extension() == ".mxf")
            atoms.push_back(entry.path().string());
    }
    ASSERT_EQ(atoms.size(), 3u);
    for (const std::string& atom : atoms) {
        expectDecodableMxf(atom);
        if (atom.find("_V01.") != std::string::npos) {
            EXPECT_EQ(pictureChecksums(atom), pictureChecksums(source));
        }
    }
    EXPECT_EQ(probe(headFrame, "stream=codec_name"), "mjpeg");
    // What the killed job had begun of its atoms is its own, and is left where it was: it may be all that there is of
    // a recording.
    EXPECT_EQ(unfinishedAtoms(), left);

    const CommandResult refused = runCommand(std::string(VANTREL_EXAMPLES_FOLDER) + "/convert --to opatom " +
                                             shellQuoted(source) + " " + shellQuoted(userClip) + " 2>&1");
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_NE(refused.output.find("which is not one that a job of this library left unfinished"), std::string::npos)
        << refused.output;
}

TEST(KilledWriter, LeavesFilesThatTheNextJobWritesOverOnlyWhereItHoldsTheirFolder)
{
    // On a file system that keeps no claims of folders, as a share without its lock service, the next job took a file
    // that a live job had marked as unfinished, as a finished track file that waits for its package, for a killed
    // job's, and wrote its own over it.
    const std::string source = op1aClip({.coding = ClipCoding::VC3, .frames = 5});
    const std::string left = "what a job left unfinished";
    const struct {
        const char* kind;
        const char* name;
        const char* refusal; ///< How the error begins.
    } cases[] = {{"imf", "v000000.mxf", "error: The IMF package folder "},
                 {"opatom", "Clip01.jpg", "error: The folder of the clip holds a file of the clip's head frame"}};
    for (const auto& [kind, name, refusal] : cases) {
        SCOPED_TRACE(kind);
        const TempDirectory folder;
        const std::string clip = folder.file("Clip01");
        std::filesystem::create_directory(clip);
        const std::string file = clip + "/" + name;
        writeFile(file, left);
        ASSERT_EQ(::setxattr(file.c_str(), "user.vantrel.unfinished", "1", 1, 0), 0) << "no extended attributes";
        const std::string convert = std::string(VANTREL_EXAMPLES_FOLDER) + "/convert --to " + kind + " " +
                                    shellQuoted(source) + " " + shellQuoted(clip) + " 2>&1";

        const CommandResult unclaimed = runCommand(std::string("ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 ") +
                                                   "LD_PRELOAD=" + VANTREL_NO_FOLDER_LOCKS + " " + convert);
        EXPECT_EQ(unclaimed.exitCode, 1) << unclaimed.output;
        EXPECT_NE(unclaimed.output.find(refusal), std::string::npos) << unclaimed.output;
        EXPECT_NE(
            unclaimed.output.find("which a job left unfinished, and its file system keeps no claim of the folder"),
            std::string::npos)
            << unclaimed.output;
        EXPECT_TRUE(readFile(file) == left) << "the file was written over";

        const CommandResult claimed = runCommand(convert);
        EXPECT_EQ(claimed.exitCode, 0) << claimed.output;
        EXPECT_FALSE(readFile(file) == left) << "the file was left";
    }
}

TEST(KilledWriter, AsItSavesTheAAFLeavesOnlyANamedTemporaryFileThatTheNextJobRemoves)
{
    // Where the file system makes no unnamed files, the AAF is written under a hidden name first. A job killed then
    // left it under a name that told nobody what it was, and no later job took it away.
    const std::string source = op1aClip({.coding = ClipCoding::DV25, .frames = 10, .channels = 2});
    const TempDirectory folder;
    const std::string clip = folder.file("Clip01");
    std::filesystem::create_directory(clip);
    writeFile(clip + "/.notes", "the user's");
    const auto hidden = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(clip)) {
            if (entry.path().filename().string().starts_with("."))
                names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::string program = std::string(VANTREL_EXAMPLES_FOLDER) + "/convert";
    const auto convert = [&](bool killed) {
        std::vector<std::string> settings{std::string("LD_PRELOAD=") + VANTREL_NO_UNNAMED_FILES,
                                          std::string("ASAN_OPTIONS=") + (std::getenv("ASAN_OPTIONS") ?: "") +
                                              ":verify_asan_link_order=0"};
        if (killed)
            settings.push_back("VANTREL_KILL_AT_TEMPORARY=1");
        std::vector<char*> environment;
        for (std::string& setting : settings)
            environment.push_back(setting.data());
        for (char** inherited = environ; *inherited; ++inherited) {
            if (!std::string_view(*inherited).starts_with("LD_PRELOAD=") &&
                !std::string_view(*inherited).starts_with("ASAN_OPTIONS="))
                environment.push_back(*inherited);
        }
        environment.push_back(nullptr);
        std::string arguments[] = {program, "--to", "opatom", source, clip};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        ::posix_spawn_file_actions_init(&quiet);
        ::posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t process = 0;
        EXPECT_EQ(::posix_spawn(&process, program.c_str(), &quiet, nullptr, argv.data(), environment.data()), 0);
        ::posix_spawn_file_actions_destroy(&quiet);
        int status = 0;
        ::waitpid(process, &status, 0);
        return status;
    };

    const int killed = convert(true);
    ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL) << "ended with status " << killed;
    EXPECT_FALSE(std::filesystem::exists(clip + "/Clip01.aaf"));
    const std::vector<std::string> left = hidden();
    ASSERT_EQ(left.size(), 2u) << "the AAF's temporary file is not there";
    EXPECT_EQ(left[0], ".notes");
    EXPECT_TRUE(left[1].starts_with(".vantrel-Clip01.aaf.") && left[1].ends_with(".tmp") &&
                left[1].size() == std::string(".vantrel-Clip01.aaf.").size() + 32 + 4)
        << left[1];

    const int next = convert(false);
    ASSERT_TRUE(WIFEXITED(next) && WEXITSTATUS(next) == 0) << "ended with status " << next;
    EXPECT_EQ(hidden(), std::vector<std::string>{".notes"});
    EXPECT_EQ(runCommand("mediainfo --Inform='General;%Format%' " + shellQuoted(clip + "/Clip01.aaf")).output, "AAF\n");
    for (const auto& entry : std::filesystem::directory_iterator(clip)) {
        if (entry.path().extension() == ".mxf")
            expectDecodableMxf(entry.path().string());
    }
}

TEST(KilledWriter, LeavesThePackagesMezzanineOfTheExampleMarkedAsUnfinished)
{
    // The hidden mezzanine that `convert --to imf` makes beside the package was left by a killed conversion as a
    // plain file, which nobody could tell from a user's own.
    const std::string source = op1aClip({.coding = ClipCoding::VC3, .frames = 100});
    const TempDirectory folder;
    const std::string package = folder.file("package");
    const auto mezzanine = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            if (entry.path().filename().string().starts_with(".package."))
                return entry.path().string();
        }
        return std::string();
    };
    killRewrapWhen(source, package, {"--to", "imf"}, [&] {
        const std::string made = mezzanine();
        return !made.empty() && sizeOf(made) > 0;
    });
    const std::string left = mezzanine();
    ASSERT_FALSE(left.empty()) << "no mezzanine is left";
    char mark = 0;
    EXPECT_EQ(::getxattr(left.c_str(), "user.vantrel.unfinished", &mark, 1), 1);
    EXPECT_EQ(mark, '1');
}

} // namespace
