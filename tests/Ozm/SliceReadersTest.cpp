#include "DataIO/Bytes/FileDataSinkSource.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Ozm/MemBlockAllocator.h"
#include "Ozm/OzmCompressedSampleProviderSliceReader.h"
#include "Ozm/OzmSampleMapperSliceReader.h"
#include "platform/Components/Component.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Vantrel;
using namespace TestSupport;
using Vantrel::Ozm::OzmCompressedSampleProviderSliceReader;
using Vantrel::Ozm::OzmSampleMapperSliceReader;
using Rational32 = MXF::SDK::Templates::Rational32;

/// Units of one byte each, the byte being the unit's number, lying back to back in runs of `run`.
class ByteMapper : public Jovix::Uzo::Implements<IVoskStreamMapper> {
public:
    ByteMapper(std::uint64_t count, std::uint64_t run, std::uint64_t knownCount)
        : m_count(count), m_run(run), m_knownCount(knownCount)
    {
    }
    std::uint64_t GetEncodedUnitCount() override { return m_knownCount; }
    UzoResult GetEncodedUnitInfo(std::uint64_t unit, tagENCODINGUNITBASEINFO* info) override
    {
        if (unit >= m_count)
            return UzoResult_OutOfRange;
        *info = {unit, 1, m_run - unit % m_run, unit, 1};
        if (brokenAt && unit == *brokenAt)
            info->firstSample = 0;
        if (misplacedAt && unit == *misplacedAt)
            info->byteOffset = 0;
        return UzoResult_OK;
    }
    std::optional<std::uint64_t> brokenAt;
    std::optional<std::uint64_t> misplacedAt;

private:
    const std::uint64_t m_count, m_run, m_knownCount;
};

class OzmSliceReaders : public ::testing::Test {
protected:
    OzmSliceReaders()
    {
        startLibrary();
        std::string bytes;
        for (int i = 0; i < 10000; ++i)
            bytes += static_cast<char>(i);
        writeFile(m_folder.file("units"), bytes);
    }

    std::shared_ptr<OzmSampleMapperSliceReader> mapperReader(UzoPtr<ByteMapper> mapper, bool group,
                                                             const Rational32& samplesPerEditUnit)
    {
        auto reader = std::make_shared<OzmSampleMapperSliceReader>();
        reader->setStreamSource(std::make_shared<DataIO::FileDataSinkSource>(
            Kiv::Utilities::StringHelper::stringToWstring(m_folder.file("units")), Kiv::DataIO::FileIO::OpenForRead));
        reader->setTrackMapper(3, mapper);
        reader->setGroupDataWhenPossible(3, group);
        reader->setSamplesPerEditUnit(3, samplesPerEditUnit);
        return reader;
    }

    TempDirectory m_folder;
};

TEST_F(OzmSliceReaders, AMapperReaderGroupsRunsOfSingleSamplesUpToAnEditUnit)
{
    const auto reader = mapperReader(Jovix::Uzo::makeComponent<ByteMapper>(10000, 10000, 10000), true, {1920, 1});
    reader->setTrackPosition(3, 0);
    reader->setTrackDuration(3, 5000);
    std::vector<std::uint64_t> sizes;
    while (!reader->isReadingFinished(3)) {
        const auto slice = reader->readNextSlice(3);
        ASSERT_EQ(slice[0], static_cast<std::uint8_t>(sizes.size() * 1920));
        sizes.push_back(slice.size());
    }
    EXPECT_EQ(sizes, (std::vector<std::uint64_t>{1920, 1920, 1160})) << "the last group ends with the duration";

    const auto single = mapperReader(Jovix::Uzo::makeComponent<ByteMapper>(10000, 10000, 10000), false, {1920, 1});
    single->setTrackPosition(3, 0);
    EXPECT_EQ(single->readNextSlice(3).size(), 1u) << "without grouping, one unit a read";
    EXPECT_FALSE(single->isReadingFinished(7)) << "a track it does not serve";
}

TEST_F(OzmSliceReaders, AMapperReaderFindsAPositionAcrossRunsAndRefusesUnitsOutOfOrder)
{
    const auto mapper = Jovix::Uzo::makeComponent<ByteMapper>(10000, 100, 10000);
    const auto reader = mapperReader(mapper, true, {1920, 1});
    reader->setTrackPosition(3, 4321);
    EXPECT_EQ(reader->readNextSlice(3)[0], static_cast<std::uint8_t>(4321));

    mapper->brokenAt = 199;
    EXPECT_THROW_MESSAGE(reader->setTrackPosition(3, 4321), Exceptions::InvalidStructure,
                         L"EncodedUnit 199 has incorrect starting sample index 0, as encoding unit's 100 starting "
                         L"sample index is 100.");

    // A run whose last unit lies before its first would make one read of a wrapped-around size.
    mapper->brokenAt.reset();
    mapper->misplacedAt = 4399;
    reader->setTrackPosition(3, 4300);
    EXPECT_THROW_MESSAGE(reader->readNextSlice(3), Exceptions::InvalidStructure,
                         L"EncodedUnit 4399 has incorrect byte offset 0 or starting sample index 4399, as encoding "
                         L"unit's 4300 byte offset is 4300 and starting sample index is 4300.");
}

TEST_F(OzmSliceReaders, AMapperThatDoesNotKnowItsUnitsEndsWhereTheyEnd)
{
    const auto reader = mapperReader(Jovix::Uzo::makeComponent<ByteMapper>(3, 1, 0), false, {25, 1});
    reader->setTrackPosition(3, 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(reader->isReadingFinished(3));
        reader->readNextSlice(3);
    }
    EXPECT_TRUE(reader->isReadingFinished(3));

    const auto empty = mapperReader(Jovix::Uzo::makeComponent<ByteMapper>(0, 1, 0), false, {25, 1});
    EXPECT_THROW_MESSAGE(empty->isReadingFinished(3), Exceptions::InvalidState,
                         L"Unable to read any media from track ID 3 at position 0.");
}

class NoSamples : public Jovix::Uzo::Implements<IVoskStreamCompressedProvider> {
public:
    UzoResult Seek(std::uint64_t, std::uint64_t*) override { return UzoResult_OK; }
    UzoResult NextSampleCollection(IVoskSampleCollection** collection) override
    {
        *collection = nullptr;
        return UzoResult_NotFound;
    }
};

TEST_F(OzmSliceReaders, ACompressedReaderWithoutSamplesOrLimitIsFinishedAtOnce)
{
    EXPECT_TRUE(
        OzmCompressedSampleProviderSliceReader(Jovix::Uzo::makeComponent<NoSamples>(), 10).isReadingFinished(0));
}

TEST_F(OzmSliceReaders, TheAllocatorHandsOutOneBlockAndRefusesToGrowIt)
{
    const auto allocator = Jovix::Uzo::makeComponent<Vantrel::Ozm::MemBlockAllocator>();
    void* const first = allocator->Alloc(1000);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % 256, 0u);
    EXPECT_EQ(allocator->Alloc(10), first);
    EXPECT_EQ(allocator->Alloc(1001), nullptr) << "nothing is thrown at the plug-in";
    EXPECT_EQ(allocator->failure(),
              L"SampleProvider requested Alloc of size '1001' for the previously allocated buffer of size '1000'.");
    EXPECT_EQ(allocator->GetSize(nullptr), 1000u);
    EXPECT_EQ(allocator->takeBlock()->size(), 1000u);
}

} // namespace
