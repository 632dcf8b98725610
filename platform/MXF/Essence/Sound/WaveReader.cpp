/*
 * Walks the chunks of a RIFF or RF64 stream forward, in a single pass, until the samples begin.
 * `nextChunk` runs `preload` first, which takes the file header and the format chunk, and then
 * looks for the data chunk; `findChunk` serves both searches and reports what it steps over. Since
 * bytes once read are gone, the outcomes are kept in `m_isPCM` and `m_dataSize`, and repeated
 * calls answer from there.
 */
#include "platform/MXF/Essence/Sound/WaveReader.h"

#include <algorithm>
#include <utility>

namespace MXF::SDK::Essence::Wave {
namespace {

constexpr std::uint64_t riffHeaderSize = 12;
constexpr std::uint64_t chunkHeaderSize = 8;
constexpr std::uint32_t extensibleFormatSize = 40;
constexpr std::uint16_t formatTagExtensible = 0xFFFE;

/// Chunks start at even offsets.
std::uint64_t padded(std::uint64_t size)
{
    return size + size % 2;
}

} // namespace

WaveReader::WaveReader(DataIO::SliceSource_ptr source) : m_reader(std::move(source)) {}

bool WaveReader::preload()
{
    // A stream too short for the header leaves `m_isPCM` unset, so a later call tries again; once
    // set, the verdict stands.
    if (m_isPCM || !m_reader.fill(riffHeaderSize))
        return m_isPCM.value_or(false);

    const DataIO::Slice header = m_reader.readAligned(riffHeaderSize);
    DataIO::ByteReader fields(header.bytes());
    const std::uint32_t id = fields.u32();
    const bool isWave = (id == fourCC("RIFF") || id == fourCC("RF64")) && fields.skip(4).u32() == fourCC("WAVE");
    const std::optional<std::uint32_t> formatSize = isWave ? findChunk(fourCC("fmt ")) : std::nullopt;
    m_isPCM = formatSize && readFormat(*formatSize);
    return *m_isPCM;
}

WaveReader::ChunkKind WaveReader::nextChunk()
{
    if (!m_dataSize && preload()) {
        m_dataSize = findChunk(fourCC("data"));
        if (m_dataSize)
            handleDataChunkBegin(*m_dataSize);
    }
    return m_dataSize ? ChunkKind::Data : ChunkKind::None;
}

std::optional<std::uint32_t> WaveReader::findChunk(std::uint32_t wanted)
{
    while (m_reader.fill(chunkHeaderSize)) {
        const DataIO::Slice header = m_reader.readAligned(chunkHeaderSize);
        DataIO::ByteReader fields(header.bytes());
        const std::uint32_t id = fields.u32();
        const auto size = fields.readLittleEndian<std::uint32_t>();
        // The chunk's header is consumed and its body is not, so the caller goes on with the body.
        if (id == wanted)
            return size;
        if (id == fourCC("bext"))
            handleBroadcastExtensionChunk(size);
        else
            handleUnknownChunk(id, size);
        m_reader.skip(padded(size));
    }
    return std::nullopt;
}

bool WaveReader::readFormat(std::uint32_t size)
{
    const std::uint32_t known = std::min(size, extensibleFormatSize);
    if (known < plainFormatSize || !m_reader.fill(known))
        return false;
    const DataIO::Slice format = m_reader.readAligned(known);
    // Also passes what follows the known fields and the pad byte: for a size of 41, 40 bytes were
    // read and 2 are skipped.
    m_reader.skip(padded(size) - known);

    DataIO::ByteReader fields(format.bytes());
    auto formatTag = fields.readLittleEndian<std::uint16_t>();
    m_channels = fields.readLittleEndian<std::uint16_t>();
    m_samplesPerSecond = fields.readLittleEndian<std::uint32_t>();
    m_bytesPerSecond = fields.readLittleEndian<std::uint32_t>();
    m_blockAlign = fields.readLittleEndian<std::uint16_t>();
    m_bitsPerSample = fields.readLittleEndian<std::uint16_t>();
    // The 16 bytes read so far and the 8 skipped lead to offset 24.
    if (formatTag == formatTagExtensible && known == extensibleFormatSize)
        formatTag = fields.skip(8).readLittleEndian<std::uint16_t>(); // The start of the sub-format's GUID.
    return formatTag == formatTagPCM && m_channels != 0 && m_samplesPerSecond != 0 && m_bitsPerSample != 0 &&
           m_blockAlign != 0;
}

} // namespace MXF::SDK::Essence::Wave
