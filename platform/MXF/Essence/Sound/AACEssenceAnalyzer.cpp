/*
 * Decodes the fixed-length start of an ADTS frame into the size, duration, rate and channels by
 * which the base class finds and cuts frames. All the bits are read first and judged together at
 * the end, so a rejected header costs nothing but its local copy.
 */
#include "platform/MXF/Essence/Sound/AACEssenceAnalyzer.h"

#include "platform/MXF/DataIO/BitReader.h"

#include <utility>

namespace MXF::SDK::GenericContainer::MPEG::AAC {
namespace {

constexpr std::uint32_t syncWord = 0xFFF;
constexpr int samplesPerBlock = 1024;
// The last three entries are 0, which makes `frameHeader` reject those codes.
constexpr int samplingRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                   22050, 16000, 12000, 11025, 8000,  7350};

/// By channel_configuration; with 0 the layout is in the coded data.
constexpr std::uint32_t channelCounts[8] = {0, 1, 2, 3, 4, 5, 6, 8};

constexpr Types::UniversalLabel mpeg2LowComplexity = "060e2b34.0401010d.04020202.04030100"_ul;
constexpr Types::UniversalLabel mpeg4LowComplexity = "060e2b34.0401010d.04020202.04040100"_ul;

} // namespace

AACEssenceAnalyzer::AACEssenceAnalyzer(DataIO::SliceSource_ptr source) : AudioFrameAnalyzer(std::move(source), "AAC") {}

Mapping AACEssenceAnalyzer::mapping() const
{
    return {containerLabel(0x0D, 0x17, 0x01), ItemType::Sound, 0x05};
}

std::optional<AudioFrameAnalyzer::FrameHeader> AACEssenceAnalyzer::frameHeader(std::span<const std::uint8_t> bytes)
{
    // The fields below add up to 56 bits, exactly the seven bytes of `headerSize`; their order is
    // that of the bitstream.
    DataIO::MemoryBitReader reader(bytes);
    const bool hasSync = reader.readBits(12) == syncWord;
    FrameHeader frame;
    frame.coding = reader.readFlag() ? mpeg2LowComplexity : mpeg4LowComplexity;
    const std::uint32_t layer = reader.readBits(2);
    reader.skipBits(1 + 2); // protection_absent, profile
    frame.samplingRate = samplingRates[reader.readBits(4)];
    reader.skipBits(1); // private_bit
    frame.channels = channelCounts[reader.readBits(3)];
    reader.skipBits(4); // The bits of copyright and origin.
    // Counts the header as well, hence the check below that it is no smaller than `headerSize`.
    frame.size = reader.readBits(13);
    reader.skipBits(11); // adts_buffer_fullness
    // The field holds the number of blocks less one: 0 gives 1024 samples, 3 gives 4096.
    frame.samples = samplesPerBlock * (1 + static_cast<int>(reader.readBits(2)));
    if (!hasSync || layer != 0 || frame.samplingRate == 0 || frame.size < headerSize)
        return std::nullopt;
    return frame;
}

} // namespace MXF::SDK::GenericContainer::MPEG::AAC
