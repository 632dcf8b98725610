#pragma once

#include "platform/MXF/Reading/ContainerIndex.h"
#include "platform/MXF/Reading/ContainerTrack.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace MXF::SDK::DataIO {
class BufferSliceSource;
class Slice;
} // namespace MXF::SDK::DataIO

namespace MXF::SDK::KLV {
class Value;
}

namespace MXF::SDK::GenericContainer {
class EssenceAnalyzer;
struct EditUnit;
} // namespace MXF::SDK::GenericContainer

namespace MXF::SDK::MXFIO {

class ContentStorageReader;
class FrameCursor;

/// Whether the picture of an element can be decoded without those before it, as its own header tells: an I picture.
/// Nothing where the header cannot be read or gives a type that no picture has.
std::optional<bool> isIntraPicture(ContainerTrack::HeaderCoding coding, const KLV::Value& value);

/// The index entries of a track of long-GOP pictures as their own headers give them, for a file that has no index or
/// one that ends before the essence: the order in which they are displayed and where decoding can start. Where the
/// file's index ends, these go on. The pictures are read from the first on, each once,
/// as far as the questions reach and the file holds them; in a file that grows the last few wait until the next come,
/// as a decoder's would. Where a picture cannot be read as its coding (damage, or an edit unit without one), the
/// headers are read afresh from the next picture that opens a sequence and is a key frame: the edit units from the
/// first whose order is not yet known up to that one stand in the index without an order, and reading any of them is
/// refused, naming the damage by its edit unit and its byte in the file. Its container must outlive it; for one
/// thread at a time.
class PictureHeaderIndex {
public:
    /// The track must be frame-wrapped, with a coding whose headers can be read.
    PictureHeaderIndex(ContentStorageReader& container, const ContainerTrack& track, std::uint32_t indexSID);
    ~PictureHeaderIndex();

    ContainerIndex& index() { return m_index; }

private:
    /// A picture given to the present analyser: where its bytes begin in the analyser's stream and in the file.
    struct Fed {
        std::int64_t unit;
        std::uint64_t streamOffset;
        std::uint64_t fileOffset;
    };
    /// Pictures that could not be read, from the first edit unit whose order they leave unknown.
    struct Damage {
        std::int64_t firstUnordered;
        std::wstring reason;
    };
    using Entries = std::vector<IndexTables::IndexEntry>;

    bool extend(IndexTables::IndexTable& table, std::int64_t editUnit);
    void addEntry(Entries& entries, const GenericContainer::EditUnit& unit);
    bool feedPicture(Entries& entries);
    bool opensSequence(const DataIO::Slice& headers) const;
    void startAnalysis(std::int64_t unit);
    void noteDamage(const std::wstring& failure);
    void endDamage(Entries& entries, std::int64_t end);

    ContentStorageReader& m_container;
    const ContainerTrack& m_track;
    ContainerIndex m_index;
    std::unique_ptr<FrameCursor> m_cursor;
    std::shared_ptr<DataIO::BufferSliceSource> m_pictures;
    std::shared_ptr<GenericContainer::EssenceAnalyzer> m_analyzer;
    std::int64_t m_fed = 0;        ///< Edit units whose pictures have been given to an analyser or passed over.
    std::int64_t m_indexed = 0;    ///< Entries added to the table.
    bool m_ended = false;          ///< At the end of the essence.
    std::deque<Fed> m_fedPictures; ///< Of the present analyser, from the first whose entry has not come.
    std::uint64_t m_streamBytes = 0;
    std::optional<Damage> m_damage;
    /// Where an analyser began afresh after damage, until its first picture shows itself a key frame.
    std::optional<std::int64_t> m_restart;
    /// That key frame, while the B pictures that follow it, which may need the damaged pictures, come.
    std::optional<std::int64_t> m_restartedAt;
};

} // namespace MXF::SDK::MXFIO
