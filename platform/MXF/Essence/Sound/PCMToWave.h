#pragma once

#include "platform/MXF/DataIO/SliceReader.h"

#include <cstdint>
#include <optional>

namespace MXF::SDK::Essence::Converters {

/// Makes a Wave stream of raw PCM. The first `read` of any size gives the whole header and takes nothing from the
/// source. The header's sizes say "to the end of the stream", which is right for a sink that cannot seek; a file that
/// can be sought gets its true sizes once its data is complete (`finishedSizes`).
class PCMToWave final : public DataIO::SliceReader {
public:
    /// The header's two sizes, each four bytes little-endian at its offset from the start of the stream.
    struct FinishedSizes {
        static constexpr std::uint64_t riffSizeOffset = 4;
        static constexpr std::uint64_t dataSizeOffset = 40;

        std::uint32_t riffSize = 0;
        std::uint32_t dataSize = 0;
        bool padded = false; ///< An odd data chunk is followed by a pad byte, which the RIFF size counts.
    };

    /// Those of a stream whose data chunk holds `dataSize` bytes; none when they do not fit in four bytes.
    static std::optional<FinishedSizes> finishedSizes(std::uint64_t dataSize);

    struct WaveHeaderStructure {
        std::uint16_t bitsPerSample = 0;
        std::uint16_t numberOfChannels = 0;
        std::uint16_t blockAlign = 0; ///< 0 to have it worked out.
        std::uint32_t samplesPerSecond = 0;
        std::uint32_t avgBytesPerSecond = 0; ///< 0 to have it worked out.
    };

    PCMToWave(DataIO::SliceSource_ptr source, WaveHeaderStructure header);

    std::uint64_t absoluteOffset() const override { return SliceReader::absoluteOffset() + headerSize; }

private:
    static constexpr std::uint64_t headerSize = 44;
};

} // namespace MXF::SDK::Essence::Converters
