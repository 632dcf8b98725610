#pragma once

#include "platform/MXF/Reading/ContainerIndex.h"
#include "platform/MXF/Reading/ContainerTrack.h"

#include <cstdint>
#include <memory>

namespace MXF::SDK::DataIO {
class BufferSliceSource;
}

namespace MXF::SDK::GenericContainer {
class EssenceAnalyzer;
}

namespace MXF::SDK::MXFIO {

class ContentStorageReader;
class FrameCursor;

/// The index entries of a track of long-GOP pictures as their own headers give them, for a file that has no index or
/// one that ends before the essence: the order in which they are displayed and where decoding can start. Where the
/// file's index ends, these go on. The pictures are read from the first on, each once,
/// as far as the questions reach and the file holds them; in a file that grows the last few wait until the next come,
/// as a decoder's would. Where the pictures cannot be read as their coding (damage, or an edit unit without one), the
/// index ends before them. Its container must outlive it; for one thread at a time.
class PictureHeaderIndex {
public:
    /// The track must be frame-wrapped, with a coding whose headers can be read.
    PictureHeaderIndex(ContentStorageReader& container, const ContainerTrack& track, std::uint32_t indexSID);
    ~PictureHeaderIndex();

    ContainerIndex& index() { return m_index; }

private:
    bool extend(IndexTables::IndexTable& table, std::int64_t editUnit);
    bool feedPicture();

    ContentStorageReader& m_container;
    const ContainerTrack& m_track;
    ContainerIndex m_index;
    std::unique_ptr<FrameCursor> m_cursor;
    std::shared_ptr<DataIO::BufferSliceSource> m_pictures;
    std::shared_ptr<GenericContainer::EssenceAnalyzer> m_analyzer;
    std::int64_t m_fed = 0;     ///< Pictures given to the analyser.
    std::int64_t m_indexed = 0; ///< Entries added to the table.
    bool m_ended = false;       ///< At the end of the essence, or where it could not be read on.
};

} // namespace MXF::SDK::MXFIO
