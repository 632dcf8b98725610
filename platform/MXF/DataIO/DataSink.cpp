#include "platform/MXF/DataIO/DataSink.h"

#include <algorithm>

namespace MXF::SDK::DataIO {
namespace {

/// Zeros shared by every fill that is written. Not const, so that they take no room in the library's file; nothing
/// writes to them, so that their pages stay the system's one page of zeros.
///
/// The block is never destroyed (a sink may still hold a slice of it while the process exits), so it keeps no count:
/// the writer takes a slice of it for every fill and the write-behind thread lets go of each, and one counter for
/// both would pass between their cores at every fill. It always reports itself shared, so nobody writes to it.
class Zeros final : public Block {
public:
    static const Slice& slice()
    {
        static const Slice& zeros = *new Slice(BlockHolder(new Zeros));
        return zeros;
    }

    std::uint8_t* buffer() override { return m_bytes; }
    const std::uint8_t* buffer() const override { return m_bytes; }
    std::uint64_t size() const override { return sizeof m_bytes; }
    int addRef() override { return alwaysShared; }
    int removeRef() override { return alwaysShared; }

private:
    static constexpr int alwaysShared = 2;
    static std::uint8_t m_bytes[256 * 1024];
};

std::uint8_t Zeros::m_bytes[256 * 1024];

} // namespace

void DataSink::writeZeros(std::uint64_t count)
{
    // As slices, which a sink that keeps them passes on without a copy.
    const Slice& zeros = Zeros::slice();
    while (count > 0) {
        const std::uint64_t size = std::min(count, zeros.size());
        writeSlice(zeros.subSlice(0, size));
        count -= size;
    }
}

} // namespace MXF::SDK::DataIO
