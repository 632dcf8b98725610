#pragma once

#include "platform/MXF/Reading/ElementCursor.h"

namespace MXF::SDK::MXFIO {

/// Reads one track of an essence container, edit unit by edit unit in stored order. It has a position of its own, so
/// several may work on one file in turns. Made by `ContentStorageReader::elementReader`.
class ElementReader {
public:
    struct EditUnit {
        /// The element, or a piece of a clip. Its value is read on demand, for as long as the source lives.
        std::optional<KLV::Packet> data;

        /// 0 at the end. Above 1 for a piece of a clip that holds several of the container's edit units.
        std::int64_t numberOfEditUnits = 0;

        /// Where it starts in the container's edit units, which the index counts.
        std::int64_t containerEditUnit = 0;
    };

    /// Edit unit 0 lies `start` seconds into the container.
    ElementReader(ContentStorageReader& container, const ContainerTrack& track, const Templates::Rational64& start,
                  const Templates::Rational32& editRate);

    /// False, without moving, if the edit unit is not there, or not yet. What precedes the origin has negative numbers.
    bool seek(std::int64_t editUnit);

    /// Throws `NotEnoughData`, without moving, where the data ends before the footer.
    EditUnit read();

    /// The edit unit that is read next.
    std::int64_t position() const { return m_position; }

    /// The number of the container's edit units, from its start: by the index or else the metadata; 0 if unknown.
    std::int64_t duration() const;

    std::uint32_t trackNumber() const { return m_track.trackNumber; }
    bool isCustomWrapped() const;

    /// If so, no key and length precede the value of what `read` gives, whatever the packet's offsets say.
    bool isClipWrapped() const;

private:
    ElementCursor& cursor();

    ContentStorageReader& m_container;
    const ContainerTrack& m_track;
    Templates::Rational64 m_start;
    Templates::Rational32 m_editRate;
    std::unique_ptr<ElementCursor> m_cursor;
    std::int64_t m_position = 0;
    bool m_isPositioned = false;
};

} // namespace MXF::SDK::MXFIO
