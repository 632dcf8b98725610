#pragma once

#include "platform/MXF/KLV/Packet.h"
#include "platform/MXF/Reading/ContainerTrack.h"

#include <memory>
#include <optional>
#include <string>

namespace MXF::SDK::MXFIO {

class ContentStorageReader;

/// The essence of one or more tracks that keep one pace, element by element, however it is wrapped.
/// Its units count from the start of the container. The element and essence readers are built on it.
class ElementCursor {
public:
    /// Edit units lost to bytes that hold no packet.
    struct Damage {
        std::uint64_t offset;    ///< In the file, where no key was found.
        std::int64_t firstUnit;  ///< The unit that the damage starts in, of which elements may have been read.
        std::int64_t resumeUnit; ///< Where reading went on.
        /// A track whose element the first unit lacks, where that is the damage: a packet stands in its place that
        /// belongs to no track, its key damaged, say.
        const ContainerTrack* lacking = nullptr;
    };

    struct Element {
        const ContainerTrack* track;
        KLV::Packet packet;
        std::int64_t unit;
        std::int64_t units = 1;
        std::uint64_t streamOffset = 0; ///< Of the key; 0 for a piece of a clip.
        /// Set on the first element after bytes that hold no packet, where reading went on from the index.
        std::optional<Damage> damageBefore = std::nullopt;
    };

    enum class Kind {
        ContentPackages, ///< All tracks that are frame-wrapped at the container's edit rate.
        FreeRunning,     ///< One track whose units are its elements or, for PCM, its samples.
        Clip,
    };

    static Kind kindFor(ContentStorageReader& container, const ContainerTrack& track);

    /// The cursor that serves a track. A clip of PCM is cut at `editRate`, with one cut `start` seconds into it.
    static std::unique_ptr<ElementCursor> create(ContentStorageReader& container, const ContainerTrack& track,
                                                 const Templates::Rational64& start,
                                                 const Templates::Rational32& editRate);

    virtual ~ElementCursor() = default;

    virtual Kind kind() const = 0;
    virtual Templates::Rational32 unitRate() const = 0;

    /// Moves to the first element that holds the unit. False, without moving, if that is not there, or not yet.
    virtual bool seek(std::int64_t unit) = 0;
    virtual bool canSeek(std::int64_t unit) = 0;
    /// Where the data ended before the unit that the last seek or `canSeek` looked for; empty if it did not.
    const std::wstring& shortfall() const { return m_shortfall; }

    /// Nothing at the end. Throws `NotEnoughData`, without moving, unless the whole element is there.
    virtual std::optional<Element> next() = 0;

protected:
    std::wstring m_shortfall;
};

/// A run of bytes of an element's value as a packet of its own, whose offsets place its value where those bytes lie.
KLV::Packet partOf(const KLV::Packet& element, DataIO::DataSource& source, std::uint64_t start, std::uint64_t length);

} // namespace MXF::SDK::MXFIO
