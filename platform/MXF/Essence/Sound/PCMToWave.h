#pragma once

#include "platform/MXF/DataIO/SliceReader.h"

#include <cstdint>

namespace MXF::SDK::Essence::Converters {

/// Makes a Wave stream of raw PCM. The first `read` of any size gives the whole header and takes nothing from the
/// source. The header's sizes say "to the end of the file", so it never has to be rewritten.
class PCMToWave final : public DataIO::SliceReader {
public:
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
