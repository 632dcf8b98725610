/*
 * Decodes the four-byte header of an MPEG audio frame by table lookup and computes the frame's
 * size, which the header does not state. The base class uses that size to cut frames and to check
 * that another follows. Codes without a usable table entry read as 0 and are rejected, which also
 * keeps the size formula from dividing by zero.
 */
#include "platform/MXF/Essence/Sound/ESAudioEssenceAnalyzer.h"

#include "platform/MXF/DataIO/BitReader.h"

#include <utility>

namespace MXF::SDK::GenericContainer::MPEG::ESAudio {
namespace {

// A frame's size is a whole number of slots, and padding adds one slot.
struct Layer {
    int samples;
    std::uint32_t slotSize;
    std::uint16_t kilobitsPerSecond[16]; ///< 0 for the free format, whose frames state no size, and the forbidden code.
};

/// Layers I to III of MPEG-1, then of the lower sampling rates of MPEG-2.
constexpr Layer layers[2][3] = {
    {{384, 4, {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}},
     {1152, 1, {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384}},
     {1152, 1, {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}}},
    {{384, 4, {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256}},
     {1152, 1, {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
     {576, 1, {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}},
};

constexpr Types::UniversalLabel layerCodings[3] = {
    "060e2b34.04010101.04020202.03020400"_ul,
    "060e2b34.04010101.04020202.03020500"_ul,
    "060e2b34.0401010d.04020202.04010300"_ul,
};

/// By the two bits of the version and the two of the rate.
constexpr int samplingRates[4][4] = {{11025, 12000, 8000}, {}, {22050, 24000, 16000}, {44100, 48000, 32000}};

// Eleven bits, because the twelfth is the upper bit of the version field and is clear in version
// 0.
constexpr std::uint32_t syncWord = 0x7FF;
constexpr std::uint32_t mpeg1 = 3;
constexpr std::uint32_t singleChannelMode = 3;

} // namespace

ESAudioEssenceAnalyzer::ESAudioEssenceAnalyzer(DataIO::SliceSource_ptr source, bool clipWrapped, std::uint8_t streamID)
    : AudioFrameAnalyzer(std::move(source), "MPEG audio"), m_clipWrapped(clipWrapped), m_streamID(streamID)
{
}

Mapping ESAudioEssenceAnalyzer::mapping() const
{
    const auto wrapping = static_cast<std::uint8_t>(m_clipWrapped ? Wrapping::Clip : Wrapping::Frame);
    // Drops the top bit of the stream ID for the label: 0xC0 becomes 0x40.
    return {containerLabel(0x02, 0x04, m_streamID & 0x7F, wrapping), ItemType::Sound,
            static_cast<std::uint8_t>(m_clipWrapped ? 0x06 : 0x05)};
}

std::optional<AudioFrameAnalyzer::FrameHeader> ESAudioEssenceAnalyzer::frameHeader(std::span<const std::uint8_t> bytes)
{
    DataIO::MemoryBitReader reader(bytes);
    const bool hasSync = reader.readBits(11) == syncWord;
    const std::uint32_t version = reader.readBits(2);
    const std::uint32_t layerIndex = 3 - reader.readBits(2);
    if (!hasSync || layerIndex == 3)
        return std::nullopt;
    // Version 1 also lands in the second row, but its sampling rates are all 0, so it is rejected
    // below.
    const Layer& layer = layers[version == mpeg1 ? 0 : 1][layerIndex];
    reader.skipBits(1); // protection_bit

    FrameHeader frame;
    frame.kilobitsPerSecond = layer.kilobitsPerSecond[reader.readBits(4)];
    frame.samplingRate = samplingRates[version][reader.readBits(2)];
    if (frame.kilobitsPerSecond == 0 || frame.samplingRate == 0)
        return std::nullopt;
    const std::uint32_t paddingSlots = reader.readBits(1);
    reader.skipBits(1); // private_bit
    frame.channels = reader.readBits(2) == singleChannelMode ? 1 : 2;
    frame.samples = layer.samples;
    const std::uint32_t bytesPerSecond = frame.kilobitsPerSecond * 1000 / 8;
    frame.size = (layer.samples * bytesPerSecond / frame.samplingRate / layer.slotSize + paddingSlots) * layer.slotSize;
    frame.coding = layerCodings[layerIndex];
    return frame;
}

} // namespace MXF::SDK::GenericContainer::MPEG::ESAudio
