/*
 * Checks the file layer end to end on real files, pipes and devices: aligned buffers that split
 * without copying, a handler that transfers bytes from a position of its own, and the folder and
 * copy operations. The fixture gives a test its folder and turns names in it into the wide paths
 * that the handler takes. A typical test writes through the handler and reads the result back by
 * the plain readFile helper, or prepares the disk with writeFile first, so that a handler's error
 * cannot hide itself. Where a call must fail, the tests compare the wording of the message and
 * also the state left behind, such as the position. Tests that change limits of the whole process
 * do it in a child or undo it.
 */
#include "Kiv/DataIO/FileHandler.h"

#include "Kiv/DataIO/BufferHolder.h"
#include "Kiv/Utilities/StringHelper.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/FaultyDisk.h"
#include "tests/Support/ProcessLimits.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

namespace {

using namespace Kiv::DataIO;
using namespace Vantrel::Exceptions;
using TestSupport::readFile;
using TestSupport::writeFile;

// GoogleTest builds a new fixture for each test, so the tests can all use short names such as 'a'
// without meeting one another's files.
class FileIOTest : public testing::Test {
protected:
    // The tests need both forms of a name: this wide one for the handler, and the narrow
    // m_folder.file(name) for the system calls and the helpers that check the handler's work.
    std::wstring path(const std::string& name) const
    {
        return Kiv::Utilities::StringHelper::stringToWstring(m_folder.file(name));
    }

    TestSupport::TempDirectory m_folder;
};

TEST(BufferHolder, IsAlignedZeroedAndSplitsWithoutCopying)
{
    // Ten bytes is far less than the alignment, so the address must be aligned for its own sake
    // and not because the size happens to be a multiple of 4096.
    BufferHolder middle(10, 4096);
    const unsigned char* start = middle.ptr();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(start) % 4096, 0u);
    EXPECT_EQ(std::string(start, start + 10), std::string(10, 0));

    // Both calls return the part cut off and leave the rest in 'middle'. cropBegin(4) takes bytes
    // 0 to 3 and leaves six; cropEnd(1) then keeps one byte of those six and hands over the last
    // five, which start at offset 5.
    BufferHolder head = middle.cropBegin(4);
    BufferHolder tail = middle.cropEnd(1);
    EXPECT_EQ(std::vector({head.size(), middle.size(), tail.size()}), std::vector<std::size_t>({4, 1, 5}));
    EXPECT_EQ(std::vector<const unsigned char*>({head.ptr(), middle.ptr(), tail.ptr()}),
              std::vector({start, start + 4, start + 5}));
    // Asking for six bytes of five must fail before anything changes, so the size is checked again
    // afterwards.
    EXPECT_THROW(tail.cropBegin(6), InvalidValue);
    EXPECT_EQ(tail.size(), 5u);

    // A window of no bytes does not keep the memory alive.
    const BufferHolder nothing = tail.cropBegin(0);
    // With 'head' gone, 'middle' still shares the allocation with 'tail'. cropEnd(0) then leaves
    // 'middle' without bytes, and the part that it returns is dropped at once, so 'tail' becomes
    // the sole owner.
    head.reset();
    EXPECT_FALSE(tail.unique());
    middle.cropEnd(0);
    EXPECT_TRUE(tail.unique());
    // An alignment must be a power of two; 12 is refused whatever the size.
    EXPECT_THROW(BufferHolder(1, 12), InvalidValue);
}

TEST_F(FileIOTest, UnbufferedTransfersOfAnyAlignmentReachAFileWithAUTF8Name)
{
    const std::string name = "cl\xc3\xa9-\xe6\x97\xa5.bin";
    // Aligned; an odd size; an aligned buffer at an odd offset; and so on back to alignment.
    const std::size_t pieces[] = {8192, 777, 4096, 3319, 4096, 1};
    BufferHolder buffer(8192, 4096);
    std::string expected;

    FileHandler file(path(name), FileIO::CreateNew, FileIO::NoBuffering);
    for (const std::size_t size : pieces) {
        // The value comes from the length so far, before the byte is appended. The pattern repeats
        // every 251 bytes, which does not divide 4096, so a block that lands at the wrong multiple
        // of 4096 shows: the byte at offset 4096 is 80, not 0.
        for (std::size_t i = 0; i < size; ++i)
            expected += buffer[i] = expected.size() % 251;
        file.write(buffer.ptr(), size);
    }
    // Closing is checked for success before the file is compared, since nothing else would tell of
    // a failure at that point.
    EXPECT_TRUE(file.close());
    EXPECT_EQ(readFile(m_folder.file(name)), expected);

    // The same handler is used again after its close, and must read with the same uneven pieces
    // that it wrote.
    file.open(path(name), FileIO::OpenForRead, FileIO::NoBuffering);
    std::string got;
    // The count that read returns decides how much is appended, so a wrong count makes the result
    // differ even where the bytes are right.
    for (const std::size_t size : pieces)
        got.append(buffer.ptr(), buffer.ptr() + file.read(buffer.ptr(), size));
    EXPECT_EQ(got, expected);
}

TEST_F(FileIOTest, AShortReadNamesBothCountsAndCanBeRepeated)
{
    writeFile(m_folder.file("a"), "0123456789");
    FileHandler file(path("a"), FileIO::OpenForRead, FileIO::SequentialScan | FileIO::ExclusiveWrite);
    // One byte more than the longest read, and zeroed, so that the text stays terminated for the
    // string comparison below.
    char bytes[17] = {};
    EXPECT_THROW_WHOLE_MESSAGE(file.read(bytes, 16), IOError,
                               L"Error happened requesting to read at the position 0 a buffer of 16 bytes, of which "
                               L"the file holds 10 before it ends. The file is '" +
                                   path("a") + L"'. File access flags: SequentialScan|ExclusiveWrite.");
    // A read that cannot be met in full leaves the position alone. That is what lets the caller
    // ask again from the same place once the file has grown, as the next lines do.
    EXPECT_EQ(file.position(), 0u);

    writeFile(m_folder.file("a"), "0123456789abcdef");
    file.read(bytes, 16);
    EXPECT_STREQ(bytes, "0123456789abcdef");
    // The end of the file is no failure of the system's, whatever a call before it left in errno.
    errno = ENOENT;
    EXPECT_THROW_WHOLE_MESSAGE(file.read(bytes, 1), IOError,
                               L"Error happened requesting to read at the position 16 a buffer of 1 bytes, where the "
                               L"file ends. The file is '" +
                                   path("a") + L"'. File access flags: SequentialScan|ExclusiveWrite.");
    // The failed read left the position at 16, and the refused seek reports it along with the
    // offset that was asked for.
    EXPECT_THROW_MESSAGE(file.seek(-1), IOError, L"position -1 from previous position: 16.");
}

TEST_F(FileIOTest, EveryTransferAndSeekStartsAtTheHandlersPosition)
{
    // Reads and gathered writes name their offsets, and a seek from the start moves the handler's position alone:
    // the system's own offset is then elsewhere, and no call may start from there.
    FileHandler file(path("a"), FileIO::CreateAlways);
    // Holds what the file should contain. It is kept by plain string operations, apart from the
    // handler, and compared with the whole file at the end of each stage.
    std::string model;
    const auto write = [&](const std::string& bytes) {
        // The model is changed before file.write, because the write moves the position that says
        // where the bytes belong. A position past the end fills the gap with zero bytes, as a file
        // does.
        model.resize(std::max(model.size(), file.position() + bytes.size()), '\0');
        model.replace(file.position(), bytes.size(), bytes);
        file.write(bytes.data(), bytes.size());
    };
    const auto read = [&](std::size_t count) {
        // The filler is a character that the file never holds, so a byte that the read failed to
        // deliver shows up in the comparison.
        std::string bytes(count, '?');
        file.read(bytes.data(), count);
        return bytes;
    };
    write("0123456789");
    file.seek(2);
    // The position is 2, so a step of 1 gives 3. A step taken from the system's offset would start
    // at 10, where the first write ended.
    EXPECT_EQ(file.seek(1, FileIO::Current), 3u);
    EXPECT_EQ(read(2), "34");
    // Overwrites positions 5 and 6 right after a read that ended at 5. The file is then
    // 01234ab789.
    write("ab");
    EXPECT_EQ(file.seek(1, FileIO::Current), 8u);
    EXPECT_EQ(read(2), "89");
    const std::string pieces[] = {"xy", "z"};
    // The spans only point into 'pieces', which has to outlive the gathered write.
    const std::span<const std::uint8_t> spans[] = {{reinterpret_cast<const std::uint8_t*>(pieces[0].data()), 2},
                                                   {reinterpret_cast<const std::uint8_t*>(pieces[1].data()), 1}};
    // This write goes past the lambda, so the model is extended by hand. Appending is right only
    // because the position is 10, the end of the file.
    file.writeGathered(spans);
    model += "xyz";
    write("W");
    EXPECT_EQ(file.seek(-3, FileIO::Current), 11u);
    EXPECT_EQ(read(3), "yzW");
    EXPECT_EQ(file.size(), 14u);
    EXPECT_EQ(file.position(), 14u);
    // Extends from inside the file: 12 + 4 makes 16 bytes. The bytes at 12 and 13 stay as they
    // were, 14 and 15 are zero, and the position moves to 16, where the 'E' goes.
    file.seek(12);
    EXPECT_TRUE(file.extend(4));
    model.resize(16, '\0');
    write("E");
    EXPECT_EQ(file.seek(-2, FileIO::End), 15u);
    EXPECT_EQ(read(2), std::string("\0E", 2));
    EXPECT_EQ(readFile(m_folder.file("a")), model);

    // Opened to read alone, the handler must keep its position by the same rules, including a
    // relative seek that follows an absolute one.
    file.open(path("a"), FileIO::OpenForRead);
    EXPECT_EQ(read(4), "0123");
    file.seek(1);
    EXPECT_EQ(file.seek(3, FileIO::Current), 4u);
    EXPECT_EQ(read(3), "4ab");

    // An edit in place reads where the system's offset stands, which moves it, and then patches elsewhere: the patch
    // must not land where that read, or one cut short by the end of the file, left the offset.
    file.open(path("a"), FileIO::OpenForReadWrite);
    EXPECT_EQ(read(4), model.substr(0, 4));
    file.seek(0);
    write("W");
    // The write left the position at 1, so this read covers 1 to 14 and ends at 15. Of the 17
    // bytes only two remain, and the next read of four must fail.
    EXPECT_EQ(read(14), model.substr(1, 14));
    EXPECT_THROW(read(4), IOError);
    file.seek(17);
    write("Z");
    EXPECT_EQ(readFile(m_folder.file("a")), model);

    // A pipe is written in turn, and its position only follows the bytes: a seek is the system's to refuse.
    ASSERT_EQ(::mkfifo(m_folder.file("pipe").c_str(), 0600), 0);
    FileHandler pipe(path("pipe"), FileIO::CreateAlways);
    pipe.write("ab", 2);
    pipe.write("c", 1);
    EXPECT_EQ(pipe.position(), 3u);
    EXPECT_THROW_MESSAGE(pipe.seek(0), IOError, L"Illegal seek.");
    // Opened only after the writes, whose bytes the pipe keeps while the handler has it open. With
    // O_NONBLOCK a pipe left empty by mistake gives an error instead of hanging the test. Four
    // bytes are asked for so that one too many would be noticed.
    const int reader = ::open(m_folder.file("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    char bytes[4] = {};
    EXPECT_EQ(::read(reader, bytes, 4), 3);
    EXPECT_STREQ(bytes, "abc");
    ::close(reader);
}

TEST_F(FileIOTest, AWriteBeyondTheLargestFileAllowedSaysSo)
{
    // The process's own limit on the size of files, as a shell's `ulimit -f` sets it, in a child that ignores the
    // signal of a file grown too large, as a host that handles the failure must.
    const std::wstring big = path("big");
    const auto writePastTheLimit = [&big] {
        // By default SIGXFSZ ends the process, and the write would never return its error.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        FileHandler file(big, FileIO::CreateAlways);
        // Half of these bytes fit under the limit of 4096. The message must still give the
        // position and the size of the whole request, not of a remainder.
        const std::string bytes(8192, 'x');
        try {
            file.write(bytes.data(), bytes.size());
        } catch (const IOError& failure) {
            // EXPECT_EXIT matches its pattern against what the child writes to stderr, so the
            // message has to go there.
            std::fprintf(stderr, "%ls\n", failure.message());
            // Status 0 is reached only through the expected exception; a write that succeeds ends
            // in status 1. _Exit skips destructors and exit handlers, which belong to the parent's
            // copy of the test.
            std::_Exit(0);
        }
        std::_Exit(1);
    };
    EXPECT_EXIT(
        writePastTheLimit(), testing::ExitedWithCode(0),
        "^Error happened requesting to write at the position 0 a buffer of 8192 bytes\\. '" +
            Kiv::Utilities::StringHelper::wstringToString(big) +
            "' would pass the largest file allowed, by its file system or by the limit set for the process\\. Last "
            "system error: File too large\\.\n$");
}

TEST_F(FileIOTest, DescriptorsRunOutAreNamedAsTheLimitThatTheyAre)
{
    if (TestSupport::DescriptorsRunOut::leftToAChild())
        return;
    const std::wstring existing = path("existing");
    writeFile(m_folder.file("existing"), "bytes");
    FileHandler written(path("written"), FileIO::CreateAlways);
    written.write("bytes", 5);
    // Whatever needs a descriptor to be prepared, the existing file and the open one among it, has
    // to come before this line.
    const TestSupport::DescriptorsRunOut runOut;
    const std::wstring limit = L": Too many open files (the process has no file descriptor left: all " +
                               std::to_wstring(runOut.limit()) + L" that its limit allows are open).";
    const struct {
        const char* what;
        std::function<void()> run;
        std::wstring message;
    } cases[] = {
        {"a read", [&] { FileHandler(existing, FileIO::OpenForRead); },
         L"Cannot open '" + existing + L"' to read it" + limit},
        {"a new file", [&] { FileHandler(path("new"), FileIO::CreateAlways); }, L"Cannot open '" + path("new")},
        // Its writes are confirmed through a second descriptor: nothing was wrong with them.
        {"the writes of an open file", [&] { written.confirmWrites(); },
         L"Cannot confirm the writes to '" + path("written") + L"'" + limit},
    };
    // Each action runs twice, first for the row's own message and then for the limit. The row for
    // a new file gives only the start of its message, so the second check is what ties it to the
    // limit.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_THROW_MESSAGE(row.run(), IOError, row.message);
        EXPECT_THROW_MESSAGE(row.run(), IOError, limit);
    }
}

TEST_F(FileIOTest, AnExtensionFromInsideTheFileKeepsTheBytesPastThePosition)
{
    // One mebibyte, far past the ten bytes of the file, while the other count, 4, ends at 7 and so
    // stays inside it and must not change its length.
    constexpr std::uint64_t run = 1 << 20;
    enum class Disk { WithRoom, OneByteShort, WithoutClaims };
    const struct {
        Disk disk;
        std::uint64_t count;
        std::uint64_t length; ///< Of the file afterwards.
    } cases[] = {
        {Disk::WithRoom, 4, 10},        {Disk::WithoutClaims, 4, 10},
        {Disk::WithRoom, run, 3 + run}, {Disk::WithoutClaims, run, 3 + run},
        {Disk::OneByteShort, run, 10},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(test.disk) << ", " << test.count << " bytes");
        // Written anew for each row, since the row before may have left a file of 3 + 1048576
        // bytes.
        writeFile(m_folder.file("a"), "0123456789");
        TestSupport::FaultyDisk disk(m_folder.path());
        // One byte fewer than the extension asks for.
        if (test.disk == Disk::OneByteShort)
            disk.fillAfter(run - 1);
        if (test.disk == Disk::WithoutClaims)
            disk.refuseClaims();
        FileHandler file(path("a"), FileIO::OpenForReadWrite);
        file.seek(3);
        if (test.disk == Disk::OneByteShort) {
            // The failure must leave no trace: the position stays at 3, and the row expects the
            // length to be 10 again.
            EXPECT_THROW_MESSAGE(file.extend(test.count), IOError, L"No space left on device.");
            EXPECT_EQ(file.position(), 3u);
        } else {
            EXPECT_TRUE(file.extend(test.count));
            EXPECT_EQ(file.position(), 3 + test.count);
        }
        const std::string bytes = readFile(m_folder.file("a"));
        EXPECT_EQ(bytes.size(), test.length);
        EXPECT_EQ(bytes.substr(0, 10), "0123456789");
        // Whatever lies past the original ten bytes must be zero. For a file of exactly ten bytes
        // the search starts at its end and also finds nothing.
        EXPECT_EQ(bytes.find_first_not_of('\0', 10), std::string::npos);
    }
}

TEST_F(FileIOTest, OpeningAnotherFileStartsAtItsBeginning)
{
    FileHandler file(path("a"), FileIO::CreateAlways);
    file.write("12345", 5);
    file.open(path("b"), FileIO::CreateAlways);
    EXPECT_EQ(file.size(), 0u);
    // The first file left the position at 5. Carried over, it would put these bytes behind five
    // zero bytes instead of at the start.
    file.write("xy", 2);
    EXPECT_EQ(readFile(m_folder.file("b")), "xy");

    // A failed open does not fall back to the file that was open before: the handler is left
    // closed, as the flush below shows.
    EXPECT_THROW_MESSAGE(file.open(path("a"), FileIO::CreateNew), IOError,
                         L"Cannot open '" + path("a") + L"' as a new file: File exists.");
    EXPECT_THROW_MESSAGE(file.flush(), InvalidState, L"File is not opened.");
    // /dev/full can be opened, but its writes fail for want of space, so the error comes from the
    // write and not from the open.
    EXPECT_THROW(FileHandler::writeAll(L"/dev/full", "x", 1), IOError);
}

TEST_F(FileIOTest, ReadsOnlyRegularFilesAndNeverWaitsToOpenOne)
{
    // A pipe without a writer would hold `open` for ever, and a device would be read without end.
    ASSERT_EQ(::mkfifo(m_folder.file("pipe").c_str(), 0600), 0);
    // Each is named for what it is, not by the system's "Operation not permitted", which would send a host looking
    // for a missing access right.
    const struct {
        std::wstring path;
        const wchar_t* reason;
    } specials[] = {
        {path("pipe"), L"it is not a regular file but a pipe, a socket or a device, which are not read."},
        {L"/dev/zero", L"it is not a regular file but a pipe, a socket or a device, which are not read."},
        {path(""), L"it is a folder, not a file."},
    };
    for (const auto& special : specials) {
        EXPECT_THROW_MESSAGE(FileHandler(special.path, FileIO::OpenForRead), IOError,
                             L"Cannot open '" + special.path + L"' to read it: " + special.reason);
    }
    EXPECT_THROW_MESSAGE(FileHandler(path(""), FileIO::CreateAlways), IOError,
                         L"Cannot open '" + path("") + L"' to write it: it is a folder, not a file.");
    writeFile(m_folder.file("file"), "bytes");
    // The check for a regular file has to follow links: a link to a file is read like the file
    // itself.
    std::filesystem::create_symlink(m_folder.file("file"), m_folder.file("link"));
    FileHandler file(path("link"), FileIO::OpenForRead);
    char bytes[5] = {};
    EXPECT_EQ(file.read(bytes, 5), 5u) << "reads wait again once the file is open";
    EXPECT_EQ(std::string(bytes, 5), "bytes");
}

TEST_F(FileIOTest, CreatesFilesReadableAndWritableLessTheUmaskButNeverExecutable)
{
    // The expected mode is 0666 without the bits of the mask: for 027 the group loses write and
    // others lose everything, which leaves 0640.
    const struct {
        mode_t umask;
        mode_t expected;
    } cases[] = {
        {0, 0666},
        {022, 0644},
        {027, 0640},
    };
    // The mask belongs to the whole process, so the old value is kept to be put back after the
    // last row.
    const mode_t original = ::umask(0);
    for (const auto& [mask, expected] : cases) {
        ::umask(mask);
        const std::string name = "m" + std::to_string(mask);
        // The mode is part of the name, so CreateNew always meets a free name. Both ways of
        // creating a file must give the same access rights.
        for (const FileIO::FileOpenMode mode : {FileIO::CreateNew, FileIO::CreateAlways})
            FileHandler(path(name + "_" + std::to_string(mode)), mode).write("x", 1);
        for (const FileIO::FileOpenMode mode : {FileIO::CreateNew, FileIO::CreateAlways}) {
            struct stat status {};
            ASSERT_EQ(::stat(m_folder.file(name + "_" + std::to_string(mode)).c_str(), &status), 0);
            // 07777 also covers the set-user, set-group and sticky bits, which must be clear as
            // well.
            EXPECT_EQ(status.st_mode & 07777, expected) << "umask " << mask << ", open mode " << mode;
        }
    }
    ::umask(original);
}

TEST_F(FileIOTest, CopiesWithoutLosingAFile)
{
    writeFile(m_folder.file("a"), "master");
    writeFile(m_folder.file("b"), "other");
    EXPECT_THROW_MESSAGE(FileIO::copy_file(path("a"), path("b"), false), IOError, L"\" to  \"");
    EXPECT_EQ(readFile(m_folder.file("b")), "other");
    // Another spelling of the same file, with overwriting allowed. Opening the target for a plain
    // copy would empty the source; the next copy still finds 'master' in it, which shows that it
    // survived.
    EXPECT_THROW(FileIO::copy_file(path("a"), path("./a"), true), IOError);
    FileIO::copy_file(path("a"), path("b"), true);
    EXPECT_EQ(readFile(m_folder.file("b")), "master");
}

TEST_F(FileIOTest, ManagesFolders)
{
    // Nothing exists below x yet, so a file still to be created gets the alignment of the folder
    // that will hold it.
    EXPECT_EQ(FileIO::fioalignment(path("x/y/file")), FileIO::fioalignment(path("")));
    EXPECT_GE(FileIO::fioalignment(path("")), 512u);
    EXPECT_TRUE(FileIO::create_directories(path("x/y/")));
    // False means that the folder was already there, with or without the trailing slash. A file in
    // the way, at the end of the path or inside it, is an error instead.
    EXPECT_FALSE(FileIO::create_directories(path("x/y")));
    writeFile(m_folder.file("x/file"), "1");
    EXPECT_THROW_MESSAGE(FileIO::create_directories(path("x/file/z")), IOError, L"Couldn't create \"");
    EXPECT_THROW(FileIO::create_directories(path("x/file")), IOError);

    // Copying a folder this way makes only the folder: x holds y and a file at this point, yet the
    // copy is empty.
    FileIO::copy(path("x"), path("bare"));
    EXPECT_TRUE(FileIO::is_empty(path("bare")));
    EXPECT_THROW_MESSAGE(FileIO::rename(path("none"), path("z")), IOError,
                         L"Couldn't rename \"" + path("none") + L"\" to \"" + path("z") +
                             L"\": No such file or directory.");
    // The count covers the folder itself: x, x/y and x/file.
    EXPECT_EQ(FileIO::remove_all(path("x")), 3u);
    EXPECT_FALSE(FileIO::exists(path("x")));
}

} // namespace
