#pragma once

#include "platform/MXF/Reading/ElementCursor.h"
#include "platform/MXF/Reading/ElementWalker.h"

#include <exception>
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
    std::optional<Element> next() override { return step(m_place, true); }

private:
    /// What a track's elements mean to this cursor. The next one of a pacing track starts a new content package.
    enum class Role { Ignored, Follows, Paces };

    struct Place {
        ElementWalker walker;
        std::int64_t unit = 0;
        std::vector<const ContainerTrack*> inPackage = {}; ///< The pacing tracks that the present package has shown.
        bool isPackageWhole = false; ///< Whether the present package was looked at whole and nothing is wrong with it.
    };
    /// Damage that an element is not given for.
    struct Flaw {
        std::uint64_t offset;                    ///< In the file: where no packet is, or an element of no track.
        std::exception_ptr failure = nullptr;    ///< Of the bytes that hold no packet.
        const ContainerTrack* lacking = nullptr; ///< Whose element the package lacks.
        std::int64_t unit = 0;                   ///< Of the package that lacks it.
    };

    /// A seek, which gives no element, need not look at each content package whole.
    std::optional<Element> step(Place& place, bool looksAtPackages);
    /// `flaw` is set, and nothing is given, where the element found is not given for damage in its package.
    std::optional<Element> stepOverPackets(Place& place, bool looksAtPackages, std::optional<Flaw>& flaw) const;
    /// The damage that puts the element that `place` has just passed in doubt, if any.
    std::optional<Flaw> flawAfter(const Place& place, const ContainerTrack& track, std::int64_t unit,
                                  std::uint64_t length) const;
    /// Of the element that `place` has just passed, of `length` bytes, after which `after` found no packet.
    std::optional<Flaw> flawWhereNoPacketFollows(const Place& place, const ElementWalker& after,
                                                 const ContainerTrack& track, std::int64_t unit,
                                                 std::uint64_t length) const;
    /// Of an element of edit unit `unit`. Throws `NotEnoughData` where its value is not there and nothing says that
    /// its length is wrong.
    std::optional<Flaw> flawWhereValueRunsPastTheData(const KLV::Packet& packet, std::int64_t unit) const;
    /// The tracks whose element a content package that holds a damaged one is taken to lack.
    static bool isDueInEveryPackage(const ContainerTrack& track);
    bool isLengthOff(std::uint64_t end, std::uint64_t nextUnit) const;
    bool leadsTo(std::uint64_t offset, std::uint64_t place) const;
    /// The damage that costs the content package that `first` begins, if any: where no packet follows one of its
    /// elements that others of it are due after, or that runs past where the index places the next edit unit; or a
    /// picture or sound element that it lacks of those that the first package held. Nothing where the data ends before
    /// its end, as in a file still being written: the steps through it tell then. An element whose value runs past the
    /// end of the data, where the index places the next edit unit before its end, is damaged.
    std::optional<Flaw> flawOfPackage(Place& place, const Element& first) const;
    bool startsPackage(const Place& place, const ContainerTrack& track) const;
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
