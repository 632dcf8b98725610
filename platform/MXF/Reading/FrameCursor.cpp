#include "platform/MXF/Reading/FrameCursor.h"

#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>
#include <exception>
#include <string>

namespace MXF::SDK::MXFIO {
namespace {

constexpr int unitsStartedPerBookmark = 64;

} // namespace

FrameCursor::FrameCursor(ContentStorageReader& container, const ContainerTrack* freeRunningTrack)
    : m_container(container), m_freeRunningTrack(freeRunningTrack),
      m_unitRate(container.editRate()), m_place{ElementWalker(container)}
{
    if (freeRunningTrack)
        m_unitRate = freeRunningTrack->isPCM() ? freeRunningTrack->samplingRate : freeRunningTrack->editRate;
    for (const ContainerTrack& track : container.tracks()) {
        if (freeRunningTrack ? &track != freeRunningTrack : kindFor(container, track) != Kind::ContentPackages)
            m_roles.push_back(Role::Ignored);
        else
            m_roles.push_back(track.isPicture || !container.isCustomWrapped(track) ? Role::Paces : Role::Follows);
    }
    if (std::find(m_roles.begin(), m_roles.end(), Role::Paces) == m_roles.end())
        std::replace(m_roles.begin(), m_roles.end(), Role::Follows, Role::Paces);
}

FrameCursor::Role FrameCursor::roleOf(const ContainerTrack& track) const
{
    return m_roles[&track - m_container.tracks().data()];
}

std::optional<ElementCursor::Element> FrameCursor::step(Place& place, bool looksAtPackages)
{
    std::optional<Damage> damage;
    for (;;) {
        std::optional<Flaw> flaw;
        try {
            std::optional<Element> element = stepOverPackets(place, looksAtPackages, flaw);
            if (!flaw) {
                if (element && damage)
                    element->damageBefore = damage;
                return element;
            }
        } catch (const Exceptions::KeyNotFound&) {
            flaw = Flaw{place.walker.offset(), std::current_exception()};
        }
        std::optional<Damage> resumed = resumeAfterDamage(place);
        if (!resumed && flaw->failure)
            std::rethrow_exception(flaw->failure);
        if (!resumed)
            throw Exceptions::KeyNotFound("Track " + std::to_string(flaw->lacking->trackID) +
                                          " lacks the element of edit unit " + std::to_string(flaw->unit) +
                                          ", where an element of no track stands at offset " +
                                          std::to_string(flaw->offset) + ".");
        resumed->offset = flaw->offset;
        resumed->lacking = flaw->lacking;
        if (!damage)
            damage = resumed;
        damage->resumeUnit = resumed->resumeUnit;
    }
}

/// The first edit unit that the index places past the damage, with a packet where it places it.
std::optional<ElementCursor::Damage> FrameCursor::resumeAfterDamage(Place& place)
{
    if (m_freeRunningTrack)
        return std::nullopt;
    const std::uint64_t damaged = place.walker.offset();
    Damage damage{damaged, place.unit, 0};
    const std::int64_t indexed = m_container.indexedDuration();
    for (std::int64_t unit = place.unit + 1; unit < indexed; ++unit) {
        const std::optional<Located> located = locate(unit);
        if (!located)
            return std::nullopt;
        if (located->offset <= damaged) {
            damage.firstUnit = unit;
            continue;
        }
        if (std::optional<Place> resumed = indexedPlace(unit)) {
            damage.resumeUnit = unit;
            place = std::move(*resumed);
            return damage;
        }
    }
    return std::nullopt;
}

std::optional<ElementCursor::Element> FrameCursor::stepOverPackets(Place& place, bool looksAtPackages,
                                                                   std::optional<Flaw>& flaw) const
{
    Reader2& reader = m_container.reader();
    while (const std::optional<KLV::Packet> packet = place.walker.peek()) {
        const ContainerTrack& track = *m_container.trackOfElement(packet->key());
        if (roleOf(track) == Role::Ignored) {
            place.walker.advance(*packet);
            continue;
        }
        if (!m_freeRunningTrack) {
            flaw = flawWhereValueRunsPastTheData(*packet, place.unit + (startsPackage(place, track) ? 1 : 0));
            if (flaw)
                return std::nullopt;
        }
        reader.requireValue(*packet);
        Place before = place;
        const Element element = count(place, track, *packet);
        place.walker.advance(*packet);
        // A content package is looked at whole before its first element is given, so that damage anywhere in it
        // costs it alone: had some of its elements been given, the tracks of the others would be left a unit behind.
        const bool beginsPackage = !m_freeRunningTrack && roleOf(track) == Role::Paces &&
                                   (before.inPackage.empty() || element.unit != before.unit);
        if (beginsPackage)
            place.isPackageWhole = false;
        if (beginsPackage && looksAtPackages)
            flaw = flawOfPackage(place, element);
        else if (!place.isPackageWhole)
            flaw = flawAfter(place, track, element.unit, packet->length());
        if (flaw) {
            place = std::move(before);
            return std::nullopt;
        }
        reader.klvReader().seek(packet->endAbsoluteOffset());
        // An element of no track before the next one given is of that one's package.
        place.walker.forgetStrayElements();
        return element;
    }
    return std::nullopt;
}

std::optional<FrameCursor::Flaw> FrameCursor::flawAfter(const Place& place, const ContainerTrack& track,
                                                        std::int64_t unit, std::uint64_t length) const
{
    ElementWalker after = place.walker;
    try {
        after.peek();
    } catch (const Exceptions::KeyNotFound&) {
        return flawWhereNoPacketFollows(place, after, track, unit, length);
    } catch (const Exceptions::NotEnoughData&) {
        // Not written yet, or the file is cut there: the next step tells.
    }
    return std::nullopt;
}

std::optional<FrameCursor::Flaw> FrameCursor::flawWhereNoPacketFollows(const Place& place, const ElementWalker& after,
                                                                       const ContainerTrack& track, std::int64_t unit,
                                                                       std::uint64_t length) const
{
    // Where no key follows an element that others of its content package are due after, or one whose length does not
    // lead to where the index places the next edit unit, its length may be wrong (a picture that would keep the next
    // key's first byte, or lack its own last): the damage is taken to begin at the element, which is not given, so
    // that the edit unit can be passed over whole. So it is where no key follows a picture or sound element of no
    // bytes: its value stands after it, where its length was zeroed, as no writer leaves such an element empty.
    if (length == 0 && isDueInEveryPackage(track))
        return Flaw{after.offset(), std::current_exception()};
    const bool othersAreDue =
        roleOf(track) == Role::Paces && std::any_of(m_packageOrder.begin(), m_packageOrder.end(), [&](auto due) {
            return std::find(place.inPackage.begin(), place.inPackage.end(), due) == place.inPackage.end();
        });
    const std::optional<Located> next = m_freeRunningTrack ? std::nullopt : locate(unit + 1);
    if (othersAreDue || (next && isLengthOff(place.walker.offset(), next->offset)))
        return Flaw{after.offset(), std::current_exception()};
    return std::nullopt;
}

/// Of an element that ends at `end`: where it runs past `nextUnit`, or where the packets that lead there begin a few
/// bytes away from its end, as after a length one more or one less. Where nothing leads there, the damage may be fill
/// whose key is damaged between the element and the next edit unit, and the element is taken as whole.
bool FrameCursor::isLengthOff(std::uint64_t end, std::uint64_t nextUnit) const
{
    if (end > nextUnit)
        return true;
    if (leadsTo(end, nextUnit))
        return false;
    for (std::uint64_t shift = 1; shift <= KLV::keySize; ++shift) {
        if (leadsTo(end + shift, nextUnit) || (shift <= end && leadsTo(end - shift, nextUnit)))
            return true;
    }
    return false;
}

/// Of an element whose value runs past the end of the data: where the index places the next edit unit before that end,
/// and a packet stands there, the element's length is damaged, and the file is not cut inside its value. Otherwise
/// the data's end is thrown, as for any element not there yet.
std::optional<FrameCursor::Flaw> FrameCursor::flawWhereValueRunsPastTheData(const KLV::Packet& packet,
                                                                            std::int64_t unit) const
{
    Reader2& reader = m_container.reader();
    try {
        reader.requireValue(packet);
        return std::nullopt;
    } catch (const Exceptions::NotEnoughData&) {
        const std::optional<Located> next = locate(unit + 1);
        if (!next || next->offset >= packet.endAbsoluteOffset() || next->offset <= packet.keyAbsoluteOffset() ||
            !reader.probeKLVAt(next->offset))
            throw;
        return Flaw{packet.keyAbsoluteOffset(), std::current_exception()};
    }
}

bool FrameCursor::isDueInEveryPackage(const ContainerTrack& track)
{
    return track.isPicture || track.isSound();
}

/// Whether packets that begin at `offset` follow one another to `place`.
bool FrameCursor::leadsTo(std::uint64_t offset, std::uint64_t place) const
{
    while (offset < place) {
        const std::optional<KLV::Packet> packet = m_container.reader().probeKLVAt(offset);
        if (!packet)
            return false;
        offset = packet->endAbsoluteOffset();
    }
    return offset == place;
}

/// Sets `isPackageWhole` of the place, after the package's first element, where its end is there and nothing is
/// wrong with it.
std::optional<FrameCursor::Flaw> FrameCursor::flawOfPackage(Place& place, const Element& first) const
{
    Place ahead = place;
    const ContainerTrack* last = first.track;
    std::uint64_t lastLength = first.packet.length();
    try {
        for (;;) {
            ElementWalker after = ahead.walker;
            std::optional<KLV::Packet> packet;
            try {
                packet = after.peek();
            } catch (const Exceptions::KeyNotFound&) {
                if (std::optional<Flaw> flaw = flawWhereNoPacketFollows(ahead, after, *last, first.unit, lastLength))
                    return flaw;
                // After the package's last element, where the damage begins after it.
                break;
            }
            ahead.walker = after;
            if (!packet)
                break;
            const ContainerTrack& track = *m_container.trackOfElement(packet->key());
            if (roleOf(track) == Role::Paces && startsPackage(ahead, track))
                break;
            if (roleOf(track) == Role::Paces)
                ahead.inPackage.push_back(&track);
            if (roleOf(track) != Role::Ignored) {
                if (std::optional<Flaw> flaw = flawWhereValueRunsPastTheData(*packet, first.unit))
                    return flaw;
                last = &track;
                lastLength = packet->length();
            }
            ahead.walker.advance(*packet);
        }
    } catch (const Exceptions::NotEnoughData&) {
        return std::nullopt;
    }
    // A package that lacks a picture or sound element that the first one held, where an essence element that
    // belongs to no track (its key damaged) stands among its packets, would give the next package's element of that
    // track in its place. A package that lacks it with nothing in its place is one after the track's end.
    for (const ContainerTrack* due : m_packageOrder) {
        const bool isHeld = std::find(ahead.inPackage.begin(), ahead.inPackage.end(), due) != ahead.inPackage.end();
        if (!isHeld && isDueInEveryPackage(*due) && ahead.walker.strayElementAt())
            return Flaw{*ahead.walker.strayElementAt(), nullptr, due, first.unit};
    }
    place.isPackageWhole = true;
    return std::nullopt;
}

bool FrameCursor::startsPackage(const Place& place, const ContainerTrack& track) const
{
    // A package holds each pacing track once, in the order of the first: a track seen again, or one that comes before
    // the last one seen, starts the next. Where a package lacks an element (its key damaged, say), the next package's
    // first element is not taken for the missing one.
    const auto rank = [this](const ContainerTrack* member) {
        return std::find(m_packageOrder.begin(), m_packageOrder.end(), member) - m_packageOrder.begin();
    };
    const bool seen = std::find(place.inPackage.begin(), place.inPackage.end(), &track) != place.inPackage.end();
    const auto known = static_cast<std::ptrdiff_t>(m_packageOrder.size());
    const bool comesBefore = !seen && !place.inPackage.empty() && rank(&track) < known &&
                             rank(place.inPackage.back()) < known && rank(&track) < rank(place.inPackage.back());
    return seen || comesBefore;
}

ElementCursor::Element FrameCursor::count(Place& place, const ContainerTrack& track, const KLV::Packet& packet) const
{
    Element element{&track, packet, place.unit, 1, place.walker.streamOffset()};
    if (m_freeRunningTrack) {
        if (track.isPCM())
            element.units = static_cast<std::int64_t>(packet.length() / track.bytesPerSample);
        place.unit += element.units;
    } else if (roleOf(track) == Role::Paces) {
        if (startsPackage(place, track)) {
            if (m_packageOrder.empty())
                m_packageOrder = place.inPackage;
            place.inPackage.clear();
            element.unit = ++place.unit;
        }
        place.inPackage.push_back(&track);
    }
    return element;
}

bool FrameCursor::seek(std::int64_t unit)
{
    const std::optional<Place> place = find(unit);
    if (place)
        m_place = *place;
    return place.has_value();
}

std::optional<FrameCursor::Place> FrameCursor::find(std::int64_t unit)
{
    m_shortfall.clear();
    if (unit < 0)
        return std::nullopt;
    try {
        Place place = nearestKnownPlace(unit);
        std::int64_t lastUnit = place.unit;
        for (int unitsStarted = 0;;) {
            Place before = place;
            const std::optional<Element> element = step(place, false);
            if (!element)
                return std::nullopt;
            if (element->unit + element->units > unit)
                return before;
            if (element->unit != lastUnit && ++unitsStarted % unitsStartedPerBookmark == 0)
                m_bookmarks.emplace(element->unit, std::move(before));
            lastUnit = element->unit;
        }
    } catch (const Exceptions::NotEnoughData& shortfall) {
        m_shortfall = shortfall.what();
        return std::nullopt;
    }
}

FrameCursor::Place FrameCursor::nearestKnownPlace(std::int64_t unit) const
{
    std::optional<Place> nearest = indexedPlace(unit);
    if (nearest)
        return *nearest;
    if (unit > 0 && !m_freeRunningTrack)
        nearest = indexedPlace(std::min(unit, m_container.indexedDuration()) - 1);
    if (auto bookmark = m_bookmarks.upper_bound(unit); bookmark != m_bookmarks.begin()) {
        if (!nearest || std::prev(bookmark)->first > nearest->unit)
            nearest = std::prev(bookmark)->second;
    }
    return nearest.value_or(Place{ElementWalker(m_container)});
}

std::optional<FrameCursor::Located> FrameCursor::locate(std::int64_t unit) const
{
    const std::optional<std::uint64_t> streamOffset = m_container.index().around(unit).streamOffset(unit);
    const Partition* partition =
        streamOffset ? m_container.reader().partitionHolding(m_container.bodySID(), *streamOffset) : nullptr;
    if (!partition)
        return std::nullopt;
    return Located{partition, partition->essenceStart() + *streamOffset - partition->partitionPack().bodyOffset};
}

std::optional<FrameCursor::Place> FrameCursor::indexedPlace(std::int64_t unit) const
{
    if (unit <= 0 || m_freeRunningTrack)
        return std::nullopt;
    const std::optional<Located> located = locate(unit);

    // An index that points between the packets is wrong, but the essence can still be found without it.
    if (!located || !m_container.reader().probeKLVAt(located->offset))
        return std::nullopt;
    return Place{ElementWalker(m_container, *located->partition, located->offset), unit};
}

} // namespace MXF::SDK::MXFIO
