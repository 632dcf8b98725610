#pragma once

#include "platform/MXF/DataIO/DataSink.h"
#include "platform/MXF/DataIO/DataSource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vantrel::Processors::Op1a::InFileEdit {

/// The bytes of an in-file edit, held in an unnamed file until every element of the edit has passed its checks, so
/// that a refused edit leaves the target as it was. Before they are put in place, the bytes they replace are kept in
/// the same file, so that a failure on the way can be undone. The file is made beside the target, where the space
/// for the edit is, or in the system's folder for temporary files; it disappears with the object, whatever happens.
///
/// Used by one thread.
class StagedEdit {
public:
    /// Throws `IOError` when no unnamed file can be made.
    explicit StagedEdit(const std::wstring& targetPath);
    ~StagedEdit();
    StagedEdit(const StagedEdit&) = delete;
    StagedEdit& operator=(const StagedEdit&) = delete;

    /// Begins the bytes that go to `targetOffset` on; those of `append` follow each other there.
    void begin(std::uint64_t targetOffset);
    /// Throws `IOError` when the bytes cannot be kept.
    void append(const void* data, std::size_t size);

    bool empty() const { return m_writes.empty(); }
    std::uint64_t bytes() const { return m_stagedBytes; }

    /// What `commit` reports when it fails.
    enum class Outcome {
        Committed,
        Undone,  ///< The target holds its own bytes again.
        Damaged, ///< Some of the target's bytes could not be put back.
    };

    /// Keeps the target's bytes that are to be replaced, writes the staged bytes over them and flushes the target.
    /// When any of that fails, writes back the kept bytes of the writes that had begun and flushes again, and rethrows
    /// the first failure after setting `outcome`. Throws before the target changes when its bytes cannot be kept.
    void commit(MXF::SDK::DataIO::RandomAccessDataSink& target, MXF::SDK::DataIO::RandomAccessDataSource& original,
                Outcome& outcome);

private:
    struct Write {
        std::uint64_t targetOffset;
        std::uint64_t stagedOffset;
        std::uint64_t size;
    };

    void keepOriginals(MXF::SDK::DataIO::RandomAccessDataSource& original);
    /// The first `count` writes, from the staged bytes that begin at `base` in the file. `begun` counts those whose
    /// bytes went to the target, each as it begins.
    void putInPlace(MXF::SDK::DataIO::RandomAccessDataSink& target, std::uint64_t base, std::size_t count,
                    std::size_t& begun);
    /// Writes back the target's own bytes of the first `begun` writes, which are all that a failure can have changed.
    bool putBack(MXF::SDK::DataIO::RandomAccessDataSink& target, std::size_t begun) noexcept;
    void writeAt(std::uint64_t offset, const void* data, std::size_t size);
    void readAt(std::uint64_t offset, void* data, std::size_t size);

    int m_descriptor = -1;
    std::vector<Write> m_writes;
    std::uint64_t m_stagedBytes = 0;
    /// Where the target's own bytes begin in the file.
    std::uint64_t m_originalsOffset = 0;
    std::vector<std::uint8_t> m_buffer;
};

} // namespace Vantrel::Processors::Op1a::InFileEdit
