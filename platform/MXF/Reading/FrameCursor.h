#pragma once

#include "platform/MXF/Reading/ElementCursor.h"
#include "platform/MXF/Reading/ElementWalker.h"

#include <map>

namespace MXF::SDK::MXFIO {

/// Reads essence of which each element is a packet. Reading on needs no index; seeking uses it where it reaches and
/// otherwise walks from the nearest place that is known. Where bytes hold no packet, reading goes on at the next edit
/// unit that the index places after them, and the element found there tells what was passed over; without an index
/// that places one, `KeyNotFound` is thrown.
class FrameCursor final : public ElementCursor {
public:
    /// Over the content packages, or over one track that runs free of them.
    FrameCursor(ContentStorageReader& container, const ContainerTrack* freeRunningTrack);

    Kind kind() const override { return m_freeRunningTrack ? Kind::FreeRunning : Kind::ContentPackages; }
    Templates::Rational32 unitRate() const override { return m_unitRate; }
    bool seek(std::int64_t unit) override;
    bool canSeek(std::int64_t unit) override { return find(unit).has_value(); }
    std::optional<Element> next() override { return step(m_place); }

private:
    /// What a track's elements mean to this cursor. The next one of a pacing track starts a new content package.
    enum class Role { Ignored, Follows, Paces };

    struct Place {
        ElementWalker walker;
        std::int64_t unit = 0;
        std::vector<const ContainerTrack*> inPackage = {}; ///< The pacing tracks that the present package has shown.
    };

    std::optional<Element> step(Place& place);
    /// `noPacketAt` is set where the element found is not given for the damage that follows it.
    std::optional<Element> stepOverPackets(Place& place, std::optional<std::uint64_t>& noPacketAt) const;
    std::optional<Damage> resumeAfterDamage(Place& place);
    /// Where the index places an edit unit.
    struct Located {
        const Partition* partition;
        std::uint64_t offset; ///< In the file.
    };
    std::optional<Located> locate(std::int64_t unit) const;
    Element count(Place& place, const ContainerTrack& track, const KLV::Packet& packet) const;
    Role roleOf(const ContainerTrack& track) const;
    std::optional<Place> find(std::int64_t unit);
    std::optional<Place> indexedPlace(std::int64_t unit) const;
    Place nearestKnownPlace(std::int64_t unit) const;

    ContentStorageReader& m_container;
    const ContainerTrack* m_freeRunningTrack;
    Templates::Rational32 m_unitRate;
    std::vector<Role> m_roles; ///< In the order of the container's tracks.
    Place m_place;
    std::map<std::int64_t, Place> m_bookmarks; ///< Left by seeks that had to walk, by the unit that follows.
    /// The pacing tracks in the order of the first content package, once it has ended.
    mutable std::vector<const ContainerTrack*> m_packageOrder;
};

} // namespace MXF::SDK::MXFIO
