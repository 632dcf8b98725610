#include "Op1a/MXFUtilities/FileMetadataUpdate.h"
#include "DataIO/Bytes/FileDataSinkSource.h"
#include "platform/MXF/DataIO/ByteCoders.h"
#include "platform/MXF/KLV/Keys.h"
#include "platform/MXF/Reading/Reader2.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/TempDirectory.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace {

using namespace TestSupport;
using namespace Vantrel::Op1a::MXFUtilities;
using Bytes = std::vector<std::uint8_t>;

/// Writes the bytes of a small file of ffmpeg's, whose header partition is closed and complete, to the path.
std::string copied(const std::string& path)
{
    const std::string bytes = readFile(op1aClip({.coding = ClipCoding::VC3, .frames = 5}));
    writeFile(path, bytes);
    return bytes;
}

/// A copy of that file, open for editing.
struct EditedCopy {
    explicit EditedCopy(const TempDirectory& folder) : path(folder.file("edited.mxf")), original(copied(path)) {}

    const std::string path;
    const std::string original;
    Vantrel::DataIO::FileDataSinkSource file{std::wstring(path.begin(), path.end()),
                                             Kiv::DataIO::FileIO::OpenForReadWrite};
    MXF::SDK::MXFIO::Reader2 reader{file};
    const MXF::SDK::MXFIO::Partition& header = *reader.headerPartition();
};

std::string fillItem(std::uint64_t valueLength)
{
    const auto key = MXF::SDK::KLV::fillItemKey();
    std::string item(key.rawBuffer(), key.rawBuffer() + 16);
    item.resize(20);
    MXF::SDK::ByteCoders::codeBER(valueLength, 4, reinterpret_cast<std::uint8_t*>(item.data()) + 16);
    return item;
}

TEST(FileMetadataUpdate, ReplacesTheMetadataOfAPartitionWhereItFitsWithFillUpToTheOldEnd)
{
    const struct {
        std::int64_t shorter; ///< Than the area.
        bool fits;
    } cases[] = {{0, true}, {20, true}, {100, true}, {1, false}, {19, false}, {-1, false}};
    for (const auto& [shorter, fits] : cases) {
        SCOPED_TRACE(shorter);
        const TempDirectory folder;
        EditedCopy copy(folder);
        const std::uint64_t start = copy.header.headerMetadataStart();
        const std::uint64_t area = copy.header.headerMetadataEnd() - start;
        const Bytes metadata(area - shorter, 0xAB);

        EXPECT_EQ(FileMetaUpdater::updatePartitionMetadata(copy.file, metadata, copy.header), fits);
        copy.file.finish();

        std::string expected = copy.original;
        if (fits) {
            expected.replace(start, metadata.size(), metadata.size(), '\xAB');
            if (shorter != 0)
                expected.replace(start + metadata.size(), 20, fillItem(shorter - 20));
        }
        EXPECT_TRUE(readFile(copy.path) == expected);
    }
}

TEST(FileMetadataUpdate, MarksAPartitionOpenByTheStatusInItsKey)
{
    const TempDirectory folder;
    EditedCopy copy(folder);
    ASSERT_TRUE(copy.header.partitionPack().isComplete() && !copy.header.partitionPack().isOpen());

    FileMetaUpdater::markPartitionOpen(copy.file, copy.header);
    copy.file.finish();

    std::string expected = copy.original;
    expected[copy.header.offset() + 14] = 3;
    EXPECT_TRUE(readFile(copy.path) == expected);
}

} // namespace
