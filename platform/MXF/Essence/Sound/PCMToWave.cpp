/*
 * Builds a 44-byte Wave header and puts it in front of the PCM source, so that readers get both as
 * one stream. The sizes in it stay open until `finishedSizes` works them out from the final data
 * length.
 */
#include "platform/MXF/Essence/Sound/PCMToWave.h"

#include "platform/MXF/DataIO/ByteWriter.h"
#include "platform/MXF/Essence/Sound/WaveReader.h"

#include <utility>
#include <vector>

namespace MXF::SDK::Essence::Converters {

PCMToWave::PCMToWave(DataIO::SliceSource_ptr source, WaveHeaderStructure header) : SliceReader(std::move(source))
{
    using namespace Wave;
    // Rounds a sample up to whole bytes: 20 bits take 3, so two channels give 6.
    if (header.blockAlign == 0)
        header.blockAlign = header.numberOfChannels * ((header.bitsPerSample + 7) / 8);
    // Depends on the block size, which must be settled first.
    if (header.avgBytesPerSecond == 0)
        header.avgBytesPerSecond = header.samplesPerSecond * header.blockAlign;

    std::vector<std::uint8_t> bytes;
    DataIO::ByteWriter writer(bytes);
    writer.u32(fourCC("RIFF")).u32(unknownSize).u32(fourCC("WAVE"));
    writer.u32(fourCC("fmt ")).writeLittleEndian(plainFormatSize).writeLittleEndian(formatTagPCM);
    writer.writeLittleEndian(header.numberOfChannels).writeLittleEndian(header.samplesPerSecond);
    writer.writeLittleEndian(header.avgBytesPerSecond).writeLittleEndian(header.blockAlign);
    writer.writeLittleEndian(header.bitsPerSample);
    writer.u32(fourCC("data")).u32(unknownSize);
    unget(DataIO::Slice::copyOf(bytes));
}

std::optional<PCMToWave::FinishedSizes> PCMToWave::finishedSizes(std::uint64_t dataSize)
{
    const bool padded = dataSize % 2 != 0;
    // Everything after the RIFF chunk's own size field: its form type, the format chunk and the data chunk's header.
    const std::uint64_t riffSize = headerSize - 8 + dataSize + padded;
    // The value that marks an open size cannot serve as a real one. The data size is smaller than
    // the RIFF size, so this check covers both.
    if (riffSize >= Wave::unknownSize)
        return std::nullopt;
    return FinishedSizes{.riffSize = static_cast<std::uint32_t>(riffSize),
                         .dataSize = static_cast<std::uint32_t>(dataSize),
                         .padded = padded};
}

} // namespace MXF::SDK::Essence::Converters
