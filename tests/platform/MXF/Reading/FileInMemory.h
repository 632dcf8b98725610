#pragma once

#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Reading/EssenceReader.h"
#include "platform/MXF/Types/Exceptions.h"
#include "tests/Support/TempDirectory.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace TestSupport {

/// A file of which only the first `visible` bytes have been written so far, and which counts what is read of it.
class GrowingSource final : public MXF::SDK::DataIO::RandomAccessDataSource {
public:
    explicit GrowingSource(std::string content) : bytes(std::move(content)), visible(bytes.size()) {}

    std::uint64_t absoluteOffset() const override { return m_offset; }
    bool endOfStream() const override { return m_offset >= bytes.size(); }
    std::uint64_t remaining() const override { return visible - std::min(visible, m_offset); }
    std::uint64_t seek(std::uint64_t offset) override { return m_offset = offset; }

    std::uint64_t skip(std::uint64_t size) override
    {
        size = std::min(size, remaining());
        m_offset += size;
        return size;
    }

    std::uint64_t read(void* buffer, std::uint64_t size) override
    {
        size = skip(size);
        if (size > 0)
            std::memcpy(buffer, bytes.data() + m_offset - size, size);
        bytesRead += size;
        ++reads;
        return size;
    }

    std::string bytes;
    std::uint64_t visible;
    std::uint64_t bytesRead = 0;
    std::uint64_t reads = 0;

private:
    std::uint64_t m_offset = 0;
};

inline std::string valueOf(const MXF::SDK::KLV::Packet& packet)
{
    std::string value(packet.length(), '\0');
    packet.value().readValue(value.data());
    return value;
}

/// An MXF file with the objects that read it, by the metadata of its header partition.
struct FileInMemory {
    /// The values of the elements of each track, in the order of the material package's track IDs.
    using Tracks = std::map<std::uint32_t, std::vector<std::string>>;

    explicit FileInMemory(std::string bytes, std::uint64_t visible = UINT64_MAX) : source(std::move(bytes))
    {
        source.visible = std::min(source.visible, visible);
        metadata = reader.headerPartition()->loadHeaderMetadata();
    }

    template <class Set>
    Set& first() const
    {
        const std::vector<Set*> sets = metadata ? metadata->sets<Set>() : std::vector<Set*>();
        if (sets.empty())
            throw MXF::SDK::Exceptions::NotFound(std::string(Set::symbol));
        return *sets.front();
    }

    /// Made on first use, so that a test can change the metadata before.
    MXF::SDK::MXFIO::EssenceReader& essence()
    {
        using namespace MXF::SDK::Metadata::Structural;
        if (!m_essence)
            m_essence.emplace(reader, first<Preface>(), first<MaterialPackage>()).readRollout(true);
        return *m_essence;
    }

    /// Adds to what `tracks` holds, which therefore survives an exception.
    void readOn(Tracks& tracks)
    {
        for (auto element = essence().nextElementEditUnit(); element.editUnit.data;
             element = essence().nextElementEditUnit())
            tracks[element.trackID].push_back(valueOf(*element.editUnit.data));
    }

    Tracks readAll()
    {
        Tracks tracks;
        readOn(tracks);
        return tracks;
    }

    GrowingSource source;
    MXF::SDK::MXFIO::Reader2 reader{source};
    MXF::SDK::Metadata::PartitionMetadata_ptr metadata;

private:
    std::optional<MXF::SDK::MXFIO::EssenceReader> m_essence;
};

inline std::string joined(const std::vector<std::string>& pieces)
{
    std::string whole;
    for (const std::string& piece : pieces)
        whole += piece;
    return whole;
}

} // namespace TestSupport
