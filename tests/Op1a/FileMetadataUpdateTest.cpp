/*
 * Runs the metadata updater on copies of a small clip and compares the files afterwards; where the
 * exact bytes are known, the whole file is compared, so a change in any other place fails the test
 * too. A test opens its own copy in a temporary folder and takes the offsets of the header
 * partition from a reader over the same file object that it then writes to. It calls finish before
 * it reads the result back from the path. The expected bytes are the original ones with the wanted
 * change patched in.
 */
#include "Op1a/MXFUtilities/FileMetadataUpdate.h"
#include "DataIO/Bytes/FileDataSinkSource.h"
#include "platform/MXF/DataIO/ByteCoders.h"
#include "platform/MXF/KLV/Keys.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Metadata/Structural/Packages.h"
#include "platform/MXF/Reading/Reader2.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfLayout.h"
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

    // The order of the members matters: the path is set first, copied() then writes the file
    // there, and only after that is it opened and read. The header comes from the reader and is
    // used with it.
    const std::string path;
    const std::string original;
    Vantrel::DataIO::FileDataSinkSource file{std::wstring(path.begin(), path.end()),
                                             Kiv::DataIO::FileIO::OpenForReadWrite};
    MXF::SDK::MXFIO::Reader2 reader{file};
    const MXF::SDK::MXFIO::Partition& header = *reader.headerPartition();
};

// The head of a fill item without its value: 16 bytes of key and a BER length coded in 4 bytes.
// These 20 bytes are the smallest fill item, which is where the 20 in the tests comes from.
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
    // New metadata fits when it takes the area exactly or leaves at least the 20 bytes of a fill
    // item's head. 20 leaves a fill item with an empty value and 100 one with a value of 80 bytes.
    // A rest of 1 or 19 bytes cannot be filled, and -1 stands for metadata that is a byte too
    // long.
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
        // The subtraction is unsigned, so a shorter of -1 wraps round to area + 1.
        const Bytes metadata(area - shorter, 0xAB);

        EXPECT_EQ(FileMetaUpdater::updatePartitionMetadata(copy.file, metadata, copy.header), fits);
        copy.file.finish();

        // After a refusal the file must be unchanged to the byte, so the original is then what is
        // expected.
        std::string expected = copy.original;
        if (fits) {
            expected.replace(start, metadata.size(), metadata.size(), '\xAB');
            // Just the head of the fill item is replaced: its value still holds the old metadata
            // bytes, 80 of them when the new metadata is 100 bytes shorter.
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
    // Byte 14 of the partition pack's key holds the status. 3 means open and complete, so the
    // partition loses its closed state but stays complete.
    expected[copy.header.offset() + 14] = 3;
    EXPECT_TRUE(readFile(copy.path) == expected);
}

TEST(FileMetadataUpdate, KeepsAPartitionClosedThatHasRoomForTheMetadataOnlyWithoutAligningItsPreface)
{
    using MXF::SDK::Metadata::Structural::MaterialPackage;
    const TempDirectory folder;
    EditedCopy copy(folder);
    const std::uint64_t area = copy.header.headerMetadataEnd() - copy.header.headerMetadataStart();
    const std::shared_ptr<MXF::SDK::Metadata::PartitionMetadata> metadata = copy.header.loadHeaderMetadata();
    ASSERT_NE(metadata, nullptr);

    // A name that leaves just room for the fill item after the sets, but not for the fill that would put the preface
    // on the grid of the partition, as ffmpeg's file has it.
    MaterialPackage& package = *metadata->sets<MaterialPackage>().at(0);
    std::wstring name;
    // The name grows until one more character would leave fewer than 20 bytes in the area. The
    // loop ends with that longer name set in the package, so the last one that fits has to be set
    // again after it.
    for (;; name += L'n') {
        package.name(name + L'n');
        if (metadata->serializedSize() + 20 > area)
            break;
    }
    package.name(name);
    // Aligned to the grid, the same sets no longer leave room for a fill item, nor do they fill
    // the area exactly, which the two assertions make sure of. By the rule of the first test they
    // can then go in place only without the alignment.
    metadata->prefaceKAGSize(copy.header.partitionPack().kagSize);
    ASSERT_GT(metadata->serializedSize() + 20, area);
    ASSERT_NE(metadata->serializedSize(), area);

    updateMetadataInFile(copy.reader, *metadata, copy.file);
    copy.file.finish();

    const MxfLayout layout(copy.path);
    EXPECT_EQ(layout.partitions.front().pack.status, MXF::SDK::Packs::PartitionPack::Status::ClosedComplete);
    EXPECT_EQ(layout.first<MaterialPackage>().name(), name);
    // The same size shows that the metadata went into its old place and nothing was appended.
    EXPECT_EQ(readFile(copy.path).size(), copy.original.size());
}

} // namespace
