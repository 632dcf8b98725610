/*
 * Recognises a DV frame by the six 80-byte blocks at its start and derives its size, picture
 * format and labels from one table row. parseFrame looks at those blocks, identify checks them and
 * picks the row, and formatOf adds what only the packs in the auxiliary blocks tell, such as scan
 * and aspect ratio. The row found for the first frame stays in m_variant, where mapping and
 * streamEditUnitSize find it, and every later frame must have its size.
 */
#include "platform/MXF/Essence/Picture/DVEssenceAnalyzer.h"

#include "platform/MXF/DataIO/ByteReader.h"

#include <optional>
#include <span>
#include <utility>

namespace MXF::SDK::GenericContainer::DV {

enum SignalType : std::uint8_t { Rate25 = 0x00, Rate50 = 0x04, Lines1080 = 0x14, Lines720 = 0x18 };

// The first three fields are the key that identify matches. No two rows of the table share one, so
// the order of the rows is free.
struct Variant {
    SignalType signalType;
    bool is50Hz;
    bool isIEC;
    std::uint32_t frameSize;
    std::uint32_t width; ///< Of the signal: ST 383 does not describe the narrower coded raster of HD.
    std::uint32_t height;
    std::uint8_t horizontalSubsampling;
    std::uint8_t verticalSubsampling;
    std::uint8_t containerItem;
    std::uint8_t codingItem;
};

namespace {

constexpr Variant variants[] = {
    // signal  50 Hz  IEC    bytes   raster     sampling  labels
    {Rate25, false, true, 120'000, 720, 480, 4, 1, 0x01, 1},
    {Rate25, true, true, 144'000, 720, 576, 2, 2, 0x02, 2},
    {Rate25, false, false, 120'000, 720, 480, 4, 1, 0x40, 1},
    {Rate25, true, false, 144'000, 720, 576, 4, 1, 0x41, 2},
    {Rate50, false, false, 240'000, 720, 480, 2, 1, 0x50, 3},
    {Rate50, true, false, 288'000, 720, 576, 2, 1, 0x51, 4},
    {Lines1080, false, false, 480'000, 1920, 1080, 2, 1, 0x60, 5},
    {Lines1080, true, false, 576'000, 1920, 1080, 2, 1, 0x61, 6},
    {Lines720, false, false, 240'000, 1280, 720, 2, 1, 0x62, 7},
    {Lines720, true, false, 288'000, 1280, 720, 2, 1, 0x63, 8},
};

constexpr std::size_t blockSize = 80;
constexpr std::size_t blockIDSize = 3;
constexpr std::size_t packSize = 5;

/// A DIF sequence opens with a header block, two of subcode and three of video auxiliary data.
constexpr std::size_t firstAuxiliaryBlock = 3;
constexpr std::size_t leadingBlocks = 6;
constexpr std::uint8_t sectionTypes[leadingBlocks] = {0, 1, 1, 2, 2, 2};

constexpr std::uint8_t sourcePack = 0x60;
constexpr std::uint8_t sourceControlPack = 0x61;

using Bytes = std::span<const std::uint8_t>;

/// Empty if the pack is not there.
Bytes findPack(Bytes blocks, std::uint8_t id)
{
    for (std::size_t block = firstAuxiliaryBlock; block < leadingBlocks; ++block) {
        DataIO::ByteReader packs(blocks.subspan(block * blockSize, blockSize));
        // After the block ID 77 bytes remain: fifteen packs of five, and two bytes that the loop
        // leaves alone.
        for (packs.skip(blockIDSize); packs.remaining() >= packSize;) {
            if (const Bytes pack = packs.bytes(packSize); pack[0] == id)
                return pack;
        }
    }
    return {};
}

const Variant* identify(Bytes blocks)
{
    for (std::size_t block = 0; block < leadingBlocks; ++block) {
        // The section type is the top three bits of a block's first byte: 0x1F gives 0, 0x3F gives
        // 1 and 0x5F gives 2.
        if (blocks[block * blockSize] >> 5 != sectionTypes[block])
            return nullptr;
    }
    const Bytes source = findPack(blocks, sourcePack);
    // A frame without a source pack is taken for 25 Mb/s; the empty span must not be indexed.
    const unsigned signalType = source.empty() ? Rate25 : source[3] & 0x1F;
    const bool is50Hz = blocks[3] & 0x80;
    // Only the 25 Mb/s rows come in an IEC form, so the ID is ignored at other rates, where no row
    // would match otherwise. Signal 0 at 50 Hz with ID 0 selects the second row: 144'000 bytes,
    // 4:2:0.
    const bool isIEC = signalType == Rate25 && (blocks[4] & 0x07) == 0; // The application ID.
    for (const Variant& variant : variants) {
        if (variant.signalType == signalType && variant.is50Hz == is50Hz && variant.isIEC == isIEC)
            return &variant;
    }
    return nullptr;
}

bool isWideScreen(const Variant& variant, Bytes control)
{
    // Without a control pack an SD picture counts as 4:3. Mode 7 means wide screen in IEC streams
    // alone, and HD is wide whatever the pack says.
    const unsigned displayMode = control.empty() ? 0 : control[2] & 0x07;
    return variant.width > 720 || displayMode == 2 || (variant.isIEC && displayMode == 7);
}

PictureFormat formatOf(const Variant& variant, Bytes blocks)
{
    using Scan = PictureFormat::Scan;
    const Bytes control = findPack(blocks, sourceControlPack);
    const bool isHD = variant.width > 720;
    const bool field1First = control.empty() || control[3] & 0x40;

    PictureFormat format;
    format.width = variant.width;
    format.height = variant.height;
    format.frameRate = variant.is50Hz ? Templates::Rational32(25) : Templates::Rational32(30000, 1001);
    // 25 becomes 50 and 30000/1001 becomes 60000/1001; the scan keeps its default here.
    if (variant.signalType == Lines720)
        format.frameRate *= 2;
    else // Field 1 is the top field in HD, and the bottom field in SD.
        format.scan = field1First == isHD ? Scan::TopFieldFirst : Scan::BottomFieldFirst;
    format.isField1Bottom = !isHD;
    format.aspectRatio = isWideScreen(variant, control) ? Templates::Rational32(16, 9) : Templates::Rational32(4, 3);
    format.depth = isHD ? 10 : 8;
    format.horizontalSubsampling = variant.horizontalSubsampling;
    format.verticalSubsampling = variant.verticalSubsampling;
    if (variant.verticalSubsampling == 2)
        format.siting = PictureFormat::LineAlternating;
    // The item goes into the second lowest byte: the IEC 625-line row, with item 2, gives
    // 0x02010200.
    format.coding = pictureCodingLabel(0x01, (variant.isIEC ? 0x02010000 : 0x02020000) | variant.codingItem << 8);
    return format;
}

} // namespace

DVEssenceAnalyzer::DVEssenceAnalyzer(DataIO::SliceSource_ptr source) : FramedAnalyzer(std::move(source), "DV") {}

Mapping DVEssenceAnalyzer::mapping() const
{
    constexpr std::uint8_t undefinedSource = 0x7F;
    const std::uint8_t item = m_variant ? m_variant->containerItem : undefinedSource;
    return {containerLabel(0x01, 0x02, item, 0x01), ItemType::Compound, 0x01};
}

FramedAnalyzer::Frame DVEssenceAnalyzer::parseFrame()
{
    const DataIO::Slice blocks = look(0, leadingBlocks * blockSize);
    const Variant* variant = identify(blocks.bytes());
    // A format exists only after an earlier call has set m_variant, so it can be dereferenced
    // here.
    if (!variant && hasFormat() && !validates())
        return {m_variant->frameSize, format()};
    if (!variant)
        reject("the frame does not start with the blocks of a known DIF sequence");
    if (!hasFormat())
        m_variant = variant;
    else if (variant->frameSize != m_variant->frameSize)
        reject("the frame size changes");
    return {variant->frameSize, formatOf(*variant, blocks.bytes())};
}

std::uint32_t DVEssenceAnalyzer::streamEditUnitSize() const
{
    return m_variant ? m_variant->frameSize : 0;
}

} // namespace MXF::SDK::GenericContainer::DV
