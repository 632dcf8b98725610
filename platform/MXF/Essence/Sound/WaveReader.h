#pragma once

#include "platform/MXF/DataIO/ByteReader.h"
#include "platform/MXF/DataIO/SliceReader.h"

#include <cstdint>
#include <optional>

namespace MXF::SDK::Essence::Wave {

using DataIO::fourCC;

inline constexpr std::uint32_t unknownSize = 0xFFFFFFFF;
inline constexpr std::uint32_t plainFormatSize = 16;
inline constexpr std::uint16_t formatTagPCM = 1;

/// Reads the chunks of a RIFF or RF64 Wave stream of integer PCM, up to its samples. It asks the source for exact
/// counts and never reads ahead, so the source then stands at the first sample.
class WaveReader {
public:
    enum class ChunkKind { None = 0, Data = 3 };

    explicit WaveReader(DataIO::SliceSource_ptr source);
    virtual ~WaveReader() = default;

    /// Reads through the format chunk; false unless that describes PCM.
    bool preload();

    /// Steps over all other chunks to the data chunk; `None` if the stream ends first.
    ChunkKind nextChunk();

    /// The size of the data chunk; `unknownSize` if it reaches to the end of the stream.
    std::uint32_t remainingData() const { return m_dataSize.value_or(0); }

    std::uint16_t numberOfChannels() const { return m_channels; }
    std::uint32_t samplesPerSecond() const { return m_samplesPerSecond; }
    std::uint32_t avgBytesPerSecond() const { return m_bytesPerSecond; }
    std::uint16_t numberBlockAlign() const { return m_blockAlign; }
    std::uint16_t bitsPerSample() const { return m_bitsPerSample; }

protected:
    /// Told of chunks as they are met.
    virtual void handleUnknownChunk(std::uint32_t /*id*/, std::uint32_t /*size*/) {}
    virtual void handleBroadcastExtensionChunk(std::uint32_t /*size*/) {}
    virtual void handleDataChunkBegin(std::uint32_t /*size*/) {}

private:
    std::optional<std::uint32_t> findChunk(std::uint32_t id);
    bool readFormat(std::uint32_t size);

    DataIO::SliceReader m_reader;
    std::optional<bool> m_isPCM;
    std::optional<std::uint32_t> m_dataSize;
    std::uint16_t m_channels = 0;
    std::uint32_t m_samplesPerSecond = 0;
    std::uint32_t m_bytesPerSecond = 0;
    std::uint16_t m_blockAlign = 0;
    std::uint16_t m_bitsPerSample = 0;
};

} // namespace MXF::SDK::Essence::Wave

namespace MXF::SDK::Essence::Converters::S331MMuxHelpers {

using PCMWaveReader = Wave::WaveReader;

}
