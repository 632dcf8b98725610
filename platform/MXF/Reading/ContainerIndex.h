#pragma once

#include "platform/MXF/Index/IndexTable.h"

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace MXF::SDK::MXFIO {

class Partition;
class Reader2;

/// The index of one essence container in a file. Its segments are read as far as the questions need them, and it
/// follows a file that grows. Edit units count from the start of the container, origin included.
class ContainerIndex {
public:
    /// Adds to the table the entries that follow its end, up to the edit unit at least where it can, as far as the file
    /// holds them now; false where it adds none.
    using Extension = std::function<bool(IndexTables::IndexTable& table, std::int64_t editUnit)>;

    /// An IndexSID of 0 means that there is no index.
    ContainerIndex(Reader2& reader, std::uint32_t indexSID) : m_reader(reader), m_indexSID(indexSID) {}
    /// Of the file's index, and past where that ends of what `extension` makes as the questions reach further.
    ContainerIndex(Reader2& reader, std::uint32_t indexSID, Extension extension)
        : m_reader(reader), m_indexSID(indexSID), m_extension(std::move(extension))
    {
    }

    std::uint32_t indexSID() const { return m_indexSID; }

    /// The table with the segment of this edit unit, if the file has one. What it gives out holds until the next call.
    const IndexTables::IndexTable& around(std::int64_t editUnit);

    /// The table with the last segment that the file has.
    const IndexTables::IndexTable& withEnd();

    /// Null where the edit unit is not indexed, or all have one size.
    const IndexTables::IndexEntry* entry(std::int64_t editUnit) { return around(editUnit).entry(editUnit); }

    /// Where the picture that is displayed at a position is stored, and the reverse.
    std::int64_t storedPosition(std::int64_t displayPosition);
    std::int64_t displayPosition(std::int64_t storedPosition);

    /// Whether decoding can start at this stored picture, though pictures displayed before it may then be lost.
    bool isKeyFrame(std::int64_t editUnit);

    /// The stored picture from which to decode so as to display everything from a position on. Where that is not
    /// indexed the answer is the last key frame that is, or else the first picture.
    std::int64_t decodingStart(std::int64_t displayPosition, bool needsRandomAccessPoint);

    /// How many edit units from this one on are needed to display all positions before it.
    std::int64_t rollOut(std::int64_t editUnit);

    /// Edit units whose order nothing tells, as where the index is made from the pictures' headers and one of them is
    /// damaged: their entries only stand in their places, and reading them is refused, with `reason`.
    void markUnordered(std::int64_t first, std::int64_t end, std::wstring reason);
    /// Throws `InvalidFormat` for an edit unit so marked.
    void requireOrdered(std::int64_t editUnit) const;

private:
    bool loadNextPartition();
    bool load(const Partition& partition);

    Reader2& m_reader;
    std::uint32_t m_indexSID;
    Extension m_extension;
    IndexTables::IndexTable m_table;
    std::set<const Partition*> m_loaded;       ///< Those that held segments of this index.
    const Partition* m_searchedUpTo = nullptr; ///< No segment is missing from here back to the header.
    std::uint64_t m_exhaustedAtSize = 0;
    std::uint64_t m_endLoadedAtSize = 0;
    struct Unordered {
        std::int64_t first;
        std::int64_t end;
        std::wstring reason;
    };
    std::vector<Unordered> m_unordered;
};

} // namespace MXF::SDK::MXFIO
