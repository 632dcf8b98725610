/*
 * Checks element units, the slice sources that read them, the factory of memory blocks, and the
 * adapters between the library's streams and a host's interfaces. Where copying matters the tests
 * compare addresses as well as bytes, since an equal copy would pass on its bytes alone. The
 * factory is one shared instance that draws on a pool, so a test that must start without idle
 * blocks, or that leaves a huge one behind, destroys the pool. HostSource and HostSink wrap
 * adapters in a second pair, so one pass of units crosses the interface in both directions.
 */
#include "DataIO/ChainSliceSource.h"
#include "DataIO/ElementUnitSliceSource.h"
#include "DataIO/Interop.h"
#include "DataIO/QVMemoryBlockFactory.h"
#include "platform/MXF/DataIO/MemoryBlockFactory.h"
#include "platform/MXF/DataIO/MemoryDataSource.h"
#include "platform/MXF/KLV/Value.h"
#include "tests/Support/ElementUnits.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HeapCount.h"
#include "tests/Support/LogCapture.h"

#include <Vantrel/Exceptions.h>

#include <gtest/gtest.h>

#include <sys/mman.h>

namespace Vantrel::DataIO {
namespace {

using namespace TestSupport;

// Each piece becomes a slice of its own, an empty one too: {{1, 2}, {}, {3}} counts as three
// slices.
Chain chainOf(const Units& pieces)
{
    Chain chain;
    for (const Bytes& piece : pieces)
        chain.push_back(Slice::copyOf(piece));
    return chain;
}

Bytes bytesIn(const Slice& slice)
{
    return {slice.begin(), slice.end()};
}

TEST(ElementUnit, CopiesBytesOnlyToJoinSlices)
{
    ElementUnit single = unitOf({1, 2, 3}, {{1, 50}});
    const std::uint8_t* bytes = single.chainData().front().data();
    ElementUnit moved = std::move(single);
    EXPECT_TRUE(single.empty());
    EXPECT_EQ(moved.clone().chainData().front().data(), bytes);
    EXPECT_EQ(moved.clone().metadata().m_posTableOffsetInSeconds, Rational64(1, 50));
    EXPECT_THROW_MESSAGE(requireNoPosTableOffset(moved, L"X"), Exceptions::NotImplemented,
                         L"posTableOffset not supported by X.");
    EXPECT_EQ(moved.extractContiguousBuffer().data(), bytes);
    EXPECT_TRUE(moved.empty());

    ElementUnit pieces(chainOf({{1, 2}, {}, {3}}));
    // Joining makes a new buffer but leaves the unit's chain as it was, so the count below still
    // includes the empty slice.
    EXPECT_EQ(bytesIn(pieces.contiguousBuffer()), (Bytes{1, 2, 3}));
    EXPECT_EQ(pieces.chainData().slice_count(), 3u);
    EXPECT_EQ(bytesIn(pieces.extractContiguousBuffer()), (Bytes{1, 2, 3}));
    EXPECT_TRUE(pieces.empty());
    EXPECT_TRUE(pieces.contiguousBuffer().empty());
}

TEST(ElementUnitSliceSource, PassesOverUnitsWithoutBytesButReportsTheirMetadata)
{
    const auto units = std::make_shared<ListSource>();
    units->push(unitOf({1, 2, 3}, {1}));
    units->push(unitOf({}, {2}));
    units->push(unitOf({4, 5}, {3}));
    units->push(unitOf({6}, {4}));
    ElementUnitSliceSource source(units);
    std::vector<Rational64> offsets;
    source.elementUnitMetadataCallback(
        [&](const auto& metadata) { offsets.push_back(metadata.m_posTableOffsetInSeconds); });

    EXPECT_EQ(bytesIn(source.read(2)), (Bytes{1, 2}));
    // Passes 3, the last byte of the first unit, steps over the unit without bytes, and passes 4,
    // which leaves 5 for the next read.
    EXPECT_EQ(source.skip(2), 2u);
    EXPECT_EQ(bytesIn(source.read(9)), Bytes{5});
    // The skip takes 6 and then finds the list empty but not ended, which is a failure and not an
    // end of stream. The 6 stays taken: the next read gives 7.
    EXPECT_THROW_MESSAGE(source.skip(9), Exceptions::NotEnoughData, L"Empty element unit is not expected.");
    EXPECT_EQ(offsets, (std::vector<Rational64>{1, 2, 3, 4}));

    units->push(unitOf({7, 8}));
    units->setEnded(true);
    EXPECT_EQ(bytesIn(source.read(1)), Bytes{7});
    EXPECT_FALSE(source.endOfStream());
    EXPECT_EQ(source.skip(100), 1u);
    EXPECT_TRUE(source.endOfStream());
    // The 6 that the failed skip took is counted: 3 + 0 + 2 + 1 + 2 bytes make 8.
    EXPECT_EQ(source.absoluteOffset(), 8u);
}

// The size given to read is no upper bound here: read(1) hands out the whole slice of three, so a
// caller has to go by the size of what it gets.
TEST(ChainSliceSource, GivesWholeSlicesAndSplitsOneOnlyToSkip)
{
    ChainSliceSource source(chainOf({{1, 2, 3}, {4, 5}, {6, 7, 8}}));
    EXPECT_EQ(source.read(1).size(), 3u);
    EXPECT_EQ(source.absoluteOffset(), 3u);
    EXPECT_EQ(source.skip(3), 3u);
    EXPECT_EQ(bytesIn(source.read(1)), (Bytes{7, 8}));
    EXPECT_TRUE(source.endOfStream());
}

// A clone is asked for by size alone, and has to take its alignment from the block it is made
// from.
TEST(QVMemoryBlockFactory, BlocksAndTheirClonesHaveTheSizeAndAlignmentAskedFor)
{
    for (const std::uint64_t alignment : {1, 16, 64, 256, 4096, 1 << 20}) {
        const auto block = QVMemoryBlockFactory::instance().create(1000, alignment);
        const auto clone = block->clone(10);
        EXPECT_EQ(block->size(), 1000u);
        EXPECT_EQ(clone->size(), 10u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block->buffer()) % alignment, 0u) << alignment;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(clone->buffer()) % alignment, 0u) << alignment;
    }
}

TEST(QVMemoryBlockFactory, RefusesOrReportsOutlandishRequests)
{
    QVMemoryBlockFactory& factory = QVMemoryBlockFactory::instance();
    // This is a power of 2, so it is refused for being too large: 1 << 20 is accepted, twice that
    // is not.
    EXPECT_THROW(factory.create(1, 2 << 20), Exceptions::BadAlloc);
    EXPECT_THROW_MESSAGE(factory.create(1, 24), Exceptions::BadAlloc, L"power of 2, received: 24.");
    EXPECT_THROW_MESSAGE(factory.create(268'435'457), Exceptions::BadAlloc, L"currently set limit of 268435456 bytes.");

    LogCapture log;
    // The warning begins one byte above 67.5 MiB, and names 16 bytes more than were asked for:
    // 70778881 + 16 = 70778897.
    factory.create(70'778'880);
    EXPECT_TRUE(log.lines().empty());
    factory.create(70'778'881);
    EXPECT_TRUE(log.contains(LogCapture::Level::Warn, L"has been requested, of 70778897 bytes."));
}

TEST(QVMemoryBlockFactory, TakesAValueOfItsLargestSizeWholeAndRefusesOneByteMoreNamingTheValuesSize)
{
    // The place that a value takes within a line in its block is worth no refusal of a value that the limit allows.
    constexpr std::uint64_t largest = QVMemoryBlockFactory::maxBlockSize;
    // Anonymous pages that are only read map to the system's zero page, so this large source costs
    // hardly any memory of its own.
    void* const zeros = mmap(nullptr, largest + 1, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(zeros, MAP_FAILED);
    {
        // With the extra byte both values lie within the source, so the second is refused for its
        // size and not for missing data. The scope ends the source before its memory is unmapped.
        MXF::SDK::DataIO::Memory::MemoryDataSource source(zeros, largest + 1);
        EXPECT_EQ(MXF::SDK::KLV::Value(source, largest, 0).readSlice(QVMemoryBlockFactory::instance()).size(), largest);
        EXPECT_THROW_MESSAGE(MXF::SDK::KLV::Value(source, largest + 1, 0).readSlice(QVMemoryBlockFactory::instance()),
                             Exceptions::BadAlloc, L"A request to allocate 268435457 bytes");
    }
    munmap(zeros, largest + 1);
    // Drops the pool's idle blocks, so that one of 256 MiB is not kept for later tests.
    MXF::SDK::DataIO::Memory::MemoryBlockFactory::destroy();
}

TEST(QVMemoryBlockFactory, FailsAsItsOwnBadAllocWhateverRanOut)
{
    // The heap runs out at the pool's record of the block, at its region's, or at the aligned block's own; a codec
    // that asks for its buffers through this factory takes its BadAlloc as memory it could not have.
    for (const std::uint64_t alignment : {16, 4096}) {
        int failed = 0;
        // Each round lets one more allocation succeed before the failure. Once the count passes
        // what a request allocates nothing fails, so at least two of the four rounds are expected
        // to, not all.
        for (std::size_t allowed = 0; allowed < 4; ++allowed) {
            SCOPED_TRACE(testing::Message() << alignment << " after " << allowed);
            MXF::SDK::DataIO::Memory::MemoryBlockFactory::destroy(); // No idle block may serve it.
            try {
                const TestSupport::HeapFailure failure(TestSupport::HeapFailure::once, allowed);
                const auto block = QVMemoryBlockFactory::instance().create(40 << 20, alignment);
                // A block of the pool's own alignment is the pool's, and so are its clones; an aligned one is ours.
                if (alignment > MXF::SDK::DataIO::Memory::MemoryBlockFactory::alignment)
                    block->clone(40 << 20);
            } catch (const Exceptions::BadAlloc&) {
                ++failed;
            } catch (...) {
                ADD_FAILURE() << "another failure than the factory's BadAlloc";
            }
        }
        EXPECT_GE(failed, 2) << alignment;
    }
}

TEST(Interop, AUnitCrossesTheInterfaceBothWaysInTheHostsOwnBuffers)
{
    const QVBufferHolder first(4, 0);
    const QVBufferHolder last(6, 0);
    first[0] = 1;
    last[5] = 2;
    {
        ElementUnit unit = adapt_elementUnit(QVElementUnit({first, QVBufferHolder(), last}, Core::Rational(3, -6)));
        EXPECT_EQ(unit.chainData().slice_count(), 3u);
        EXPECT_EQ(unit.metadata().m_posTableOffsetInSeconds, Rational64(-1, 2));

        const QVElementUnit back = adapt_elementUnit(std::move(unit));
        ASSERT_EQ(back.m_buffers.size(), 3u);
        EXPECT_EQ(back.m_buffers[2].ptr(), last.ptr());
        EXPECT_EQ(back.m_posTableOffsetInSeconds->numerator(), -1);
        const QVBufferHolder merged = back.mergedBuffer();
        // The empty holder in the middle adds nothing: 4 + 6 bytes, with 1 at index 0 and 2 at
        // index 9.
        EXPECT_EQ(Bytes(merged.ptr(), merged.ptr() + merged.size()), (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 2}));
        EXPECT_FALSE(first.unique());
    }
    EXPECT_TRUE(first.unique() && last.unique());
}

/// A host's sink and source, made of the library's: the same code runs, but cannot be unwrapped.
class HostSink final : public IQVSink {
public:
    explicit HostSink(ElementUnitSink_ptr sink) : m_sink(adapt_sink(std::move(sink))) {}
    bool closed() const override { return m_sink->closed(); }
    void close() override { m_sink->close(); }
    // Merges the unit's buffers and passes on the bytes alone, so an offset that came with the
    // unit ends here.
    void writeUnit(QVElementUnit unit) override { m_sink->write(unit.mergedBuffer()); }

private:
    IQVSink_ptr m_sink;
};

class HostSource final : public IQVSource {
public:
    explicit HostSource(ElementUnitSource_ptr source) : m_source(adapt_source(std::move(source))) {}
    bool endOfStream() const override { return m_source->endOfStream(); }
    // An empty buffer is taken as no unit, so the streams used with this class must hold units
    // with bytes.
    Core::Optional<QVElementUnit> readUnit() override
    {
        const QVBufferHolder bytes = m_source->read();
        return bytes.empty() ? std::nullopt : std::optional(QVElementUnit(bytes, std::nullopt));
    }

private:
    IQVSource_ptr m_source;
};

// Units go from the list through an adapter, HostSource and a second adapter, then through an
// adapter, HostSink and one more to the collector, which must end up with the same three.
TEST(Interop, StreamsFlowThroughAdaptersThatAreNeverStackedNeedlessly)
{
    const auto list = std::make_shared<ListSource>(numberedUnits(3));
    const auto collected = std::make_shared<CollectingSink>();
    const IQVSource_ptr hostSource(new HostSource(list));
    const IQVSink_ptr hostSink(new HostSink(collected));
    const ElementUnitSource_ptr source = adapt_source(hostSource);
    const ElementUnitSink_ptr sink = adapt_sink(hostSink);

    while (!source->endOfStream())
        sink->write(source->read().value());
    EXPECT_FALSE(source->read());
    sink->close();
    EXPECT_TRUE(sink->closed());
    EXPECT_EQ(collected->units(), numberedUnits(3));

    // Adapting back has to return the very object that was wrapped; a new layer around it would
    // compare unequal.
    EXPECT_EQ(adapt_source(source), hostSource);
    EXPECT_EQ(adapt_sink(sink), hostSink);
    EXPECT_EQ(adapt_source(adapt_source(list)), list);
    EXPECT_EQ(adapt_sink(adapt_sink(collected)), collected);
    EXPECT_THROW_MESSAGE(adapt_source(IQVSource_ptr()), Exceptions::IOError, L"NULL source is not expected.");
    EXPECT_THROW_MESSAGE(adapt_sink(ElementUnitSink_ptr()), Exceptions::IOError, L"NULL sink is not expected.");
}

} // namespace
} // namespace Vantrel::DataIO
