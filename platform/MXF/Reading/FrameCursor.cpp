#include "platform/MXF/Reading/FrameCursor.h"

#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>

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

std::optional<ElementCursor::Element> FrameCursor::step(Place& place)
{
    std::optional<Damage> damage;
    for (;;) {
        std::optional<std::uint64_t> noPacketAt;
        try {
            std::optional<Element> element = stepOverPackets(place, noPacketAt);
            if (element && damage)
                element->damageBefore = damage;
            return element;
        } catch (const Exceptions::KeyNotFound&) {
            std::optional<Damage> resumed = resumeAfterDamage(place);
            if (!resumed)
                throw;
            if (noPacketAt)
                resumed->offset = *noPacketAt;
            if (!damage)
                damage = resumed;
            damage->resumeUnit = resumed->resumeUnit;
        }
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

std::optional<ElementCursor::Element> FrameCursor::stepOverPackets(Place& place,
                                                                   std::optional<std::uint64_t>& noPacketAt) const
{
    Reader2& reader = m_container.reader();
    while (const std::optional<KLV::Packet> packet = place.walker.peek()) {
        const ContainerTrack& track = *m_container.trackOfElement(packet->key());
        if (roleOf(track) == Role::Ignored) {
            place.walker.advance(*packet);
            continue;
        }
        reader.requireValue(*packet);
        Place before = place;
        const Element element = count(place, track, *packet);
        place.walker.advance(*packet);
        // Where no key follows an element that others of its content package are due after, or one that runs past
        // where the index places the next edit unit, its length may be wrong (a picture that would keep the next
        // key's first byte, or lack its own last): the damage is taken to begin at the element, which is not given,
        // so that an edit unit whose first element it is can be passed over whole.
        try {
            ElementWalker after = place.walker;
            after.peek();
        } catch (const Exceptions::KeyNotFound&) {
            const bool othersAreDue =
                roleOf(track) == Role::Paces && !m_packageOrder.empty() && m_packageOrder.back() != &track;
            const std::optional<Located> next = m_freeRunningTrack ? std::nullopt : locate(element.unit + 1);
            if (othersAreDue || (next && place.walker.offset() > next->offset)) {
                noPacketAt = place.walker.offset();
                place = std::move(before);
                throw;
            }
        } catch (const Exceptions::NotEnoughData&) {
            // Not written yet, or the file is cut there: the next step tells.
        }
        reader.klvReader().seek(packet->endAbsoluteOffset());
        return element;
    }
    return std::nullopt;
}

ElementCursor::Element FrameCursor::count(Place& place, const ContainerTrack& track, const KLV::Packet& packet) const
{
    Element element{&track, packet, place.unit, 1, place.walker.streamOffset()};
    if (m_freeRunningTrack) {
        if (track.isPCM())
            element.units = static_cast<std::int64_t>(packet.length() / track.bytesPerSample);
        place.unit += element.units;
    } else if (roleOf(track) == Role::Paces) {
        // A package holds each pacing track once, in the order of the first: a track seen again, or one that comes
        // before the last one seen, starts the next. Where a package lacks an element (its key damaged, say), the
        // next package's first element is not taken for the missing one.
        const auto rank = [this](const ContainerTrack* member) {
            return std::find(m_packageOrder.begin(), m_packageOrder.end(), member) - m_packageOrder.begin();
        };
        const bool seen = std::find(place.inPackage.begin(), place.inPackage.end(), &track) != place.inPackage.end();
        const auto known = static_cast<std::ptrdiff_t>(m_packageOrder.size());
        const bool comesBefore = !seen && !place.inPackage.empty() && rank(&track) < known &&
                                 rank(place.inPackage.back()) < known && rank(&track) < rank(place.inPackage.back());
        if (seen || comesBefore) {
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
            const std::optional<Element> element = step(place);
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
