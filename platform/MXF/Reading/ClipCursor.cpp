#include "platform/MXF/Reading/ClipCursor.h"

#include "platform/MXF/Essence/Sound/SampleCadence.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Reading/ElementWalker.h"
#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>

namespace MXF::SDK::MXFIO {

using Templates::Rational32;
using Templates::Rational64;

bool isClipBeingWritten(Reader2& reader, const Partition& partition, const KLV::Packet& element)
{
    return element.length() == 0 && Metadata::Structural::isOPAtom(partition.partitionPack().operationalPattern) &&
           !reader.probeKLVAt(element.endAbsoluteOffset());
}

ClipCursor::ClipCursor(ContentStorageReader& container, const ContainerTrack& track, const Rational64& start,
                       const Rational32& editRate)
    : m_container(container), m_track(track), m_unitRate(track.isPCM() ? editRate : track.editRate)
{
    if (track.isPCM()) {
        const Rational64 cutBeforeStart = secondsOf(unitsWithin(start, editRate), editRate);
        m_samplePhase = nearestUnits(start, track.samplingRate) - nearestUnits(cutBeforeStart, track.samplingRate);
    }
}

ClipCursor::Extent ClipCursor::extent()
{
    if (m_isLengthFinal)
        return {m_clip->length(), true};

    Reader2& reader = m_container.reader();
    if (m_clip) {
        m_clip = reader.klvAt(m_clip->keyAbsoluteOffset());
    } else {
        ElementWalker walker(m_container);
        std::optional<KLV::Packet> element;
        while ((element = walker.peek()) && m_container.trackOfElement(element->key()) != &m_track)
            walker.advance(*element);
        if (!element)
            return {0, true};
        m_clip = element;
    }

    const std::uint64_t clipEnd = m_clip->endAbsoluteOffset();
    const bool hasLength = m_clip->length() != 0 || reader.probeKLVAt(clipEnd);
    m_isLengthFinal = hasLength && reader.holds(clipEnd);
    if (m_isLengthFinal) {
        // A clip ends where the file or another packet does. A length that damage changed by a byte or more would
        // cut the last edit unit short, or run it into the packet after it.
        if (reader.holds(clipEnd + 1) && !reader.probeKLVAt(clipEnd))
            throw Exceptions::InvalidFormat("The clip at offset " + std::to_string(m_clip->keyAbsoluteOffset()) +
                                            " ends at offset " + std::to_string(clipEnd) +
                                            ", where no KLV packet begins: its length is damaged.");
        return {m_clip->length(), true};
    }

    // A writer puts the footer in place before it comes back to the length.
    const Partition* footer = reader.footerPartition();
    const std::uint64_t end = footer ? footer->offset() : reader.availableSize();
    return {end - std::min(end, m_clip->valueAbsoluteOffset()), false};
}

std::optional<std::uint64_t> ClipCursor::byteOffsetOf(std::int64_t unit) const
{
    if (m_track.isPCM()) {
        const std::int64_t sample = m_samplePhase + nearestUnits(secondsOf(unit, m_unitRate), m_track.samplingRate);
        const auto bytes = static_cast<unsigned __int128>(std::max<std::int64_t>(sample, 0)) * m_track.bytesPerSample;
        return static_cast<std::uint64_t>(std::min<unsigned __int128>(bytes, INT64_MAX));
    }
    // Writers disagree on whether the key and length of the clip count, which the first offset shows.
    const std::optional<std::uint64_t> first = m_container.index().around(0).streamOffset(0);
    if (!first) {
        const std::optional<std::uint64_t> size = unitSizeWithoutIndex();
        if (!size)
            return std::nullopt;
        const auto bytes = static_cast<unsigned __int128>(std::max<std::int64_t>(unit, 0)) * *size;
        return static_cast<std::uint64_t>(std::min<unsigned __int128>(bytes, INT64_MAX));
    }
    const std::optional<std::uint64_t> offset = m_container.index().around(unit).streamOffset(unit);
    if (!first || !offset)
        return std::nullopt;
    if (*offset < *first)
        throw Exceptions::InvalidFormat("The index puts edit unit " + std::to_string(unit) + " before the first.");
    return *offset - *first;
}

/// The length of a clip whose writer came back to it, over the edit units that the metadata gives the track, where
/// the clip holds them in one size. A clip whose length its writer has yet to fill in cannot be cut so.
std::optional<std::uint64_t> ClipCursor::unitSizeWithoutIndex() const
{
    if (!m_track.hasUnitsOfOneSize || !m_clip || m_clip->length() == 0)
        return std::nullopt;
    const std::int64_t units = unitsWithin(m_track.duration, m_unitRate);
    if (units <= 0 || m_clip->length() % static_cast<std::uint64_t>(units) != 0)
        return std::nullopt;
    return m_clip->length() / static_cast<std::uint64_t>(units);
}

std::optional<ElementCursor::Element> ClipCursor::elementAt(std::int64_t unit)
{
    const Extent clip = extent();
    if (clip.isComplete && clip.available == 0)
        return std::nullopt;
    if (clip.isComplete && !byteOffsetOf(0))
        return wholeClip(unit);

    const std::optional<std::uint64_t> start = byteOffsetOf(unit);
    std::optional<std::uint64_t> end = byteOffsetOf(unit + 1);
    if (clip.isComplete) {
        if (!start || *start >= clip.available || endsTheUnitBefore(unit, clip.available))
            return std::nullopt;
        if (endsTheUnitBefore(unit + 1, clip.available))
            end = clip.available;
        const auto* segment = m_track.isPCM() ? nullptr : m_container.index().around(unit).segmentOf(unit);
        if (!end && segment && segment->isCBE())
            end = *start + segment->editUnitByteCount;
        end = std::min(end.value_or(clip.available), clip.available);
    } else if (!start || !end || *end > clip.available) {
        throw Exceptions::NotEnoughData("The data ends before edit unit " + std::to_string(unit) +
                                        " of the clip at offset " + std::to_string(m_clip->keyAbsoluteOffset()) +
                                        " is complete.");
    }
    if (m_track.isPCM() && *end <= *start)
        throw Exceptions::InvalidValue("At this sampling rate, edit unit " + std::to_string(unit) +
                                       " holds no sample.");
    if (*end < *start)
        throw Exceptions::InvalidFormat("The index gives edit unit " + std::to_string(unit) + " a negative size.");
    return Element{&m_track, partOf(*m_clip, m_container.reader().source(), *start, *end - *start), unit};
}

/// Of a complete clip of PCM: whether the unit would hold only the clip's last sample, which begins before the
/// unit's exact start. The sequence of whole samples rounds the unit's start to the nearest sample, and so a clip
/// that began elsewhere in its source's sequence, or that ends with the sample its frames reach into, holds one
/// sample more than the sequence gives its frames. That sample belongs to the unit before.
bool ClipCursor::endsTheUnitBefore(std::int64_t unit, std::uint64_t available) const
{
    if (!m_track.isPCM() || unit <= 0)
        return false;
    const std::optional<std::uint64_t> start = byteOffsetOf(unit);
    const std::uint64_t lastSample = available / m_track.bytesPerSample;
    if (!start || lastSample == 0 || *start / m_track.bytesPerSample != lastSample - 1)
        return false;
    // The phase moves the unit and its first sample alike.
    return Essence::SampleCadence(m_track.samplingRate, m_unitRate)
        .beginsInTheUnitBefore(static_cast<std::uint64_t>(unit));
}

std::optional<ElementCursor::Element> ClipCursor::wholeClip(std::int64_t unit) const
{
    // The index may still come, up to the end of the footer.
    m_container.reader().requireFooter();
    const std::int64_t units = std::max<std::int64_t>(unitsWithin(m_track.duration, m_unitRate), 1);
    if (unit >= units)
        return std::nullopt;
    return Element{&m_track, *m_clip, 0, units};
}

bool ClipCursor::canSeek(std::int64_t unit)
{
    m_shortfall.clear();
    try {
        return unit >= 0 && elementAt(unit);
    } catch (const Exceptions::NotEnoughData& shortfall) {
        m_shortfall = shortfall.what();
        return false;
    }
}

bool ClipCursor::seek(std::int64_t unit)
{
    if (!canSeek(unit))
        return false;
    m_unit = unit;
    return true;
}

std::optional<ElementCursor::Element> ClipCursor::next()
{
    const std::optional<Element> element = elementAt(m_unit);
    if (element)
        m_unit = element->unit + element->units;
    return element;
}

std::int64_t ClipCursor::availableDuration()
{
    const Extent clip = extent();
    if (m_track.isPCM()) {
        const auto samples = static_cast<std::int64_t>(clip.available / m_track.bytesPerSample);
        const std::int64_t whole = unitsWithin(secondsOf(samples, m_track.samplingRate), m_unitRate);
        const std::int64_t started = whole + (*byteOffsetOf(whole) < clip.available ? 1 : 0);
        if (clip.isComplete)
            return started - (endsTheUnitBefore(started - 1, clip.available) ? 1 : 0);
        return *byteOffsetOf(started) <= clip.available ? started : whole;
    }
    if (const std::optional<std::uint64_t> size = unitSizeWithoutIndex();
        size && !m_container.index().around(0).streamOffset(0))
        return static_cast<std::int64_t>(clip.available / *size);
    return m_container.index().withEnd().duration(clip.available);
}

} // namespace MXF::SDK::MXFIO
