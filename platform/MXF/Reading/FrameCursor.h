#pragma once

#include "platform/MXF/Reading/ElementCursor.h"
#include "platform/MXF/Reading/ElementWalker.h"

#include <map>

namespace MXF::SDK::MXFIO {

/// Reads essence of which each element is a packet. Reading on needs no index; seeking uses it where it reaches and
/// otherwise walks from the nearest place that is known.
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

    std::optional<Element> step(Place& place) const;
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
};

} // namespace MXF::SDK::MXFIO
