#include "Processors/Op1a/InFileEdit/StagedEdit.h"
#include "tests/DataIO/MemoryFile.h"
#include "tests/Support/ErrnoOfAllocations.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/FaultyDisk.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace TestSupport;
using Vantrel::Processors::Op1a::InFileEdit::StagedEdit;
using Outcome = StagedEdit::Outcome;

/// Writes into a file in memory, and fails from one write on, after half of its bytes, as a failing disk may.
class FailingWrites final : public MXF::SDK::DataIO::RandomAccessDataSink {
public:
    FailingWrites(MemoryFile& file, int firstFailure, bool recovers)
        : m_file(file), m_firstFailure(firstFailure), m_recovers(recovers)
    {
    }

    void write(const void* data, std::uint64_t size) override
    {
        ++m_writes;
        if (m_writes == m_firstFailure || (m_writes > m_firstFailure && !m_recovers)) {
            m_file.write(data, size / 2);
            throw Vantrel::Exceptions::IOError(L"No space left on device.");
        }
        m_file.write(data, size);
    }
    std::uint64_t seek(std::uint64_t offset) override { return m_file.seek(offset); }
    std::uint64_t absoluteOffset() const override { return m_file.absoluteOffset(); }

private:
    MemoryFile& m_file;
    const int m_firstFailure;
    const bool m_recovers;
    int m_writes = 0;
};

/// Three elements of new bytes, the second of them in two parts, over a file of 1,000 bytes.
void stageThree(StagedEdit& edit)
{
    edit.begin(100);
    edit.append("first", 5);
    edit.begin(500);
    edit.append("sec", 3);
    edit.append("ond", 3);
    edit.begin(990);
    edit.append("third", 5);
}

std::string expectedAfterThree(std::string bytes)
{
    bytes.replace(100, 5, "first");
    bytes.replace(500, 6, "second");
    bytes.replace(990, 5, "third");
    return bytes;
}

TEST(StagedEdit, PutsEveryStagedElementInPlaceOnlyWhenCommitted)
{
    const TempDirectory folder;
    const std::string original = randomBytes(1000);
    MemoryFile file(original);
    StagedEdit edit(std::filesystem::path(folder.file("target.mxf")).wstring());
    stageThree(edit);
    EXPECT_EQ(edit.bytes(), 16u);
    EXPECT_EQ(file.bytes, original);
    // The bytes are kept in a file without a name.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

    Outcome outcome = Outcome::Undone;
    edit.commit(file, file, outcome);
    EXPECT_EQ(outcome, Outcome::Committed);
    EXPECT_EQ(file.bytes, expectedAfterThree(original));
    EXPECT_EQ(file.flushes, 1);
}

TEST(StagedEdit, PutsTheTargetsOwnBytesBackWhenAWriteFails)
{
    const struct {
        int firstFailure;
        bool recovers;
        Outcome outcome;
    } cases[] = {
        {1, true, Outcome::Undone},
        {3, true, Outcome::Undone},
        {2, false, Outcome::Damaged},
    };
    for (const auto& [firstFailure, recovers, outcome] : cases) {
        SCOPED_TRACE(firstFailure);
        const TempDirectory folder;
        const std::string original = randomBytes(1000);
        MemoryFile file(original);
        FailingWrites target(file, firstFailure, recovers);
        StagedEdit edit(std::filesystem::path(folder.file("target.mxf")).wstring());
        stageThree(edit);

        Outcome reported = Outcome::Committed;
        EXPECT_THROW(edit.commit(target, file, reported), Vantrel::Exceptions::IOError);
        EXPECT_EQ(reported, outcome);
        if (outcome == Outcome::Undone)
            EXPECT_EQ(file.bytes, original);
        else
            EXPECT_NE(file.bytes, original);
    }
}

TEST(StagedEdit, ChangesNothingWhenTheTargetsBytesCannotBeKept)
{
    const TempDirectory folder;
    const std::string original = randomBytes(1000);
    MemoryFile file(original);
    StagedEdit edit(std::filesystem::path(folder.file("target.mxf")).wstring());
    edit.begin(998);
    edit.append("beyond", 6);

    Outcome outcome = Outcome::Committed;
    EXPECT_THROW(edit.commit(file, file, outcome), Vantrel::Exceptions::IOError);
    EXPECT_EQ(outcome, Outcome::Undone);
    EXPECT_EQ(file.bytes, original);
}

TEST(StagedEdit, GivesTheSystemsReasonWhenItsBytesCannotBeReadBack)
{
    // The staging file lies beside the target, on a disk that fails its reads.
    const TempDirectory folder;
    const std::string original = randomBytes(1000);
    MemoryFile file(original);
    StagedEdit edit(std::filesystem::path(folder.file("target.mxf")).wstring());
    stageThree(edit);
    FaultyDisk disk(folder.path());
    disk.failReadsAfter(0);
    // The reason is the read's, whatever the calls after it leave in errno.
    const ErrnoOfAllocations allocations(ENOMEM);

    Outcome outcome = Outcome::Committed;
    EXPECT_THROW_WHOLE_MESSAGE(edit.commit(file, file, outcome), Vantrel::Exceptions::IOError,
                               L"Failed to read back 5 bytes of the edit: Input/output error.");
    // Nothing was written over the target, so it is whole whether or not its bytes could be put back.
    EXPECT_EQ(outcome, Outcome::Undone);
    EXPECT_EQ(file.bytes, original);
}

TEST(StagedEdit, IsRefusedRatherThanKeptInTheWorkingFolderWhenThereIsNoFolderForTemporaryFiles)
{
    // Nothing can be made beside a target in a folder that is not there, and TMPDIR names another such folder: the
    // bytes of a master's edit went to the process's working folder, which may lie on another disk.
    const TempDirectory folder;
    const std::string missing = folder.file("gone");
    const char* previous = std::getenv("TMPDIR");
    const std::string kept = previous ? previous : "";
    setenv("TMPDIR", missing.c_str(), 1);
    const std::filesystem::path working = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());

    EXPECT_THROW_MESSAGE(
        StagedEdit(std::filesystem::path(missing + "/target.mxf").wstring()), Vantrel::Exceptions::IOError,
        L"no folder for temporary files to make it in: '" + std::filesystem::path(missing).wstring() + L"' (");

    std::filesystem::current_path(working);
    if (previous)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

} // namespace
