/*
 * Turns the metadata of one essence container into a list of tracks, and finds out from the file
 * what the metadata leaves open: how the essence is wrapped, how long a content package lasts and
 * how far the index reaches. Readers and cursors refer back to entries of that track list, and
 * several lookups compare or store their addresses, so the list must stay in place after
 * construction. As the file may still be growing, a question can throw `NotEnoughData`; its answer
 * is then not stored, and a later call asks again.
 */
#include "platform/MXF/Reading/ContentStorageReader.h"

#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Reading/ClipCursor.h"
#include "platform/MXF/Reading/ElementWalker.h"
#include "platform/MXF/Reading/PictureHeaderIndex.h"
#include "platform/MXF/Types/Enforce.h"

#include <algorithm>
#include <utility>

namespace MXF::SDK::MXFIO {

using Templates::Rational32;
using Templates::Rational64;
using Wrapping = ContainerTrack::Wrapping;

ContentStorageReader::ContentStorageReader(Reader2& reader, const Metadata::Structural::EssenceContainerData& container,
                                           ContentStorageProfile_ptr profile)
    : m_reader(reader), m_bodySID(container.bodySID().value_or(0)), m_index(reader, container.indexSID().value_or(0))
{
    MXF_ENFORCE(m_bodySID != 0, Exceptions::InvalidFormat, "The essence of the file package is not in this file.");
    const auto* package = dynamic_cast<const Metadata::Structural::SourcePackage*>(container.linkedPackage());
    MXF_ENFORCE(package, Exceptions::InvalidFormat, "The essence container is not linked to a file package.");
    m_tracks = describeTracks(*package);
    MXF_ENFORCE(!m_tracks.empty(), Exceptions::InvalidFormat, "The file package has no essence track.");
    setContentStorageProfile(std::move(profile));
}

// Defined here, where `PictureHeaderIndex` is a complete type, as destroying the map of
// `unique_ptr` needs.
ContentStorageReader::~ContentStorageReader() = default;

ContainerIndex& ContentStorageReader::pictureIndex(const ContainerTrack& track)
{
    // An entry that holds null is a decision too: the file's index serves this track for good.
    if (const auto known = m_pictureHeaderIndexes.find(&track); known != m_pictureHeaderIndexes.end())
        return known->second ? known->second->index() : m_index;
    // The coding is tested first because `kindFor` may have to read the first element and can
    // throw; nothing is stored then.
    if (track.headerCoding == ContainerTrack::HeaderCoding::None ||
        ElementCursor::kindFor(*this, track) != ElementCursor::Kind::ContentPackages) {
        m_pictureHeaderIndexes.emplace(&track, nullptr);
        return m_index;
    }
    // The index of a file that grows soon reaches where it is read, and that of a finished one mostly reaches its end.
    const bool isGrowing = m_profile->streaming().value_or(false);
    if (hasIndexingInformation() && (isGrowing || isIndexedToTheEnd(track))) {
        // While the file grows the choice is not stored, so each call makes it anew.
        if (!isGrowing)
            m_pictureHeaderIndexes.emplace(&track, nullptr);
        return m_index;
    }
    auto made = std::make_unique<PictureHeaderIndex>(*this, track, m_index.indexSID());
    return m_pictureHeaderIndexes.emplace(&track, std::move(made)).first->second->index();
}

bool ContentStorageReader::isIndexedToTheEnd(const ContainerTrack& track)
{
    return track.duration < 0 || indexedDuration() >= nearestUnits(track.duration, editRate());
}

void ContentStorageReader::setContentStorageProfile(ContentStorageProfile_ptr profile)
{
    m_profile = profile ? std::move(profile) : std::make_shared<ContentStorageProfile>();
}

std::unique_ptr<ElementReader> ContentStorageReader::elementReader(std::uint32_t trackID, std::int64_t startPosition,
                                                                   const Rational32& editRate)
{
    const ContainerTrack* found = track(trackID);
    if (!found)
        throw Exceptions::NotFound("The essence container has no track with the ID " + std::to_string(trackID) + ".");
    MXF_ENFORCE(isUsableRate(editRate), Exceptions::InvalidValue, "An element reader needs an edit rate.");
    // The position counts in the track's own rate, not in `editRate`: 50 at 25 units a second
    // starts the reader 2 seconds after the origin.
    return std::make_unique<ElementReader>(*this, *found, found->origin + secondsOf(startPosition, found->editRate),
                                           editRate);
}

Rational32 ContentStorageReader::editRate()
{
    for (const ContainerTrack& candidate : m_tracks) {
        if (candidate.isPicture)
            return candidate.editRate;
    }
    // A sound track may count samples although its content packages are longer; then only the index knows how long.
    const ContainerTrack& first = m_tracks.front();
    // For a track counted in samples at 48000 Hz, an index segment at 25 gives 25. Without one the
    // result is 48000, which `isFreeRunning` takes to mean that the samples run free.
    if (first.editRate == first.samplingRate && first.wrapping != Wrapping::Clip) {
        const IndexTables::IndexTableSegment* segment = m_index.around(0).segmentOf(0);
        if (segment && isUsableRate(segment->indexEditRate))
            return segment->indexEditRate;
    }
    return first.editRate;
}

std::int64_t ContentStorageReader::indexedDuration()
{
    const IndexTables::IndexTable& table = m_index.withEnd();
    if (table.empty())
        return 0;
    try {
        // The length of an open-ended table depends on how many bytes the stream has. For a clip
        // `ClipCursor` counts instead, and missing data is treated like a missing index.
        if (!isClipWrapped(m_tracks.front()))
            return table.duration(table.isOpenEnded() ? streamSize() : 0);
        return ClipCursor(*this, m_tracks.front(), 0, editRate()).availableDuration();
    } catch (const Exceptions::NotEnoughData&) {
        return 0;
    }
}

std::optional<ContentStorageReader::StatedEnd> ContentStorageReader::endThatTheFooterStates()
{
    const IndexTables::IndexTable& table = m_index.withEnd();
    const Partition* footer = m_reader.footerPartition();
    if (table.empty() || !table.isOpenEnded() || !footer)
        return std::nullopt;
    // `thisPartition` counts from the header partition, whose own offset is added to make it a
    // file offset.
    const std::uint64_t stated = m_reader.headerPartition()->offset() + footer->partitionPack().thisPartition;
    if (stated <= footer->offset())
        return std::nullopt;
    for (const Partition* partition = m_reader.previousPartition(*footer); partition;
         partition = m_reader.previousPartition(*partition)) {
        const Packs::PartitionPack& pack = partition->partitionPack();
        if (pack.bodySID != m_bodySID)
            continue;
        const std::uint64_t end = footer->offset() - std::min(footer->offset(), partition->essenceStart());
        // With a body offset of 0, essence from 200, the footer at 900 and 1000 stated, `end` is
        // 700; the table is asked about 800 bytes and 100 are reported missing.
        return StatedEnd{table.duration(pack.bodyOffset + end + (stated - footer->offset())),
                         stated - footer->offset()};
    }
    return std::nullopt;
}

std::uint64_t ContentStorageReader::streamSize()
{
    const Partition* following = nullptr;
    // Walks backwards, with `following` one partition behind. The last partition of this stream
    // decides, since its body offset already counts the stream's earlier bytes.
    for (const Partition* partition = m_reader.lastPartition(); partition;
         following = std::exchange(partition, m_reader.previousPartition(*partition))) {
        const Packs::PartitionPack& pack = partition->partitionPack();
        if (pack.bodySID != m_bodySID)
            continue;
        try {
            const std::uint64_t end = following ? following->offset() : m_reader.availableSize();
            return pack.bodyOffset + end - std::min(end, partition->essenceStart());
        } catch (const Exceptions::NotEnoughData&) {
            return pack.bodyOffset;
        }
    }
    return 0;
}

void ContentStorageReader::refreshSource()
{
    const std::optional<std::uint64_t> window = m_profile->partitionSearchWindowSize();
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::milliseconds interval(m_profile->partitionSearchInterval().value_or(0));
    if (!window || (m_lastSearch && now - *m_lastSearch < interval))
        return;
    const Partition* known = m_reader.lastLoadedPartition();
    // With the last loaded partition at 10 MB and a window of 4 MB, no search is made until more
    // than 14 MB are there.
    if (!known || m_reader.availableSize() > known->offset() + *window) {
        m_reader.lastPartition(*window);
        m_lastSearch = now;
    }
}

const ContainerTrack* ContentStorageReader::track(std::uint32_t trackID) const
{
    for (const ContainerTrack& candidate : m_tracks) {
        if (candidate.trackID == trackID)
            return &candidate;
    }
    return nullptr;
}

std::optional<KLV::Packet> ContentStorageReader::firstElementOf(const ContainerTrack& track)
{
    ElementWalker walker(*this);
    std::optional<KLV::Packet> element;
    // Tracks are compared by address, so `track` must be an entry of `m_tracks`. A sound track
    // that shares its number with a picture track finds nothing, as its elements count as the
    // picture's.
    while ((element = walker.peek()) && trackOfElement(element->key()) != &track)
        walker.advance(*element);
    return element;
}

bool ContentStorageReader::settleSampleSize(std::uint32_t trackID, std::uint32_t bytes)
{
    for (ContainerTrack& candidate : m_tracks) {
        if (candidate.trackID != trackID || !candidate.isPCM() || !candidate.hasSampleSizeInDoubt || bytes == 0)
            continue;
        // Changed in place, so readers that hold a reference to the track see the new size. With
        // the doubt cleared, a second call returns false.
        candidate.bytesPerSample = bytes;
        candidate.hasSampleSizeInDoubt = false;
        return true;
    }
    return false;
}

const ContainerTrack* ContentStorageReader::trackOfElement(const KLV::Key& key) const
{
    if (!isEssenceElement(key))
        return nullptr;
    const std::uint32_t number = trackNumberOf(key);

    // The sound tracks of a compound element have the number of its picture track, which stands for them all.
    const ContainerTrack* found = nullptr;
    for (const ContainerTrack& candidate : m_tracks) {
        if (candidate.trackNumber == number && (!found || (candidate.isPicture && !found->isPicture)))
            found = &candidate;
    }
    if (found || m_tracks.size() > 1)
        return found;

    // Writers of files with one track are careless with its number.
    const ContainerTrack& only = m_tracks.front();
    constexpr unsigned itemTypeShift = 24;
    // Only the top byte has to agree: a track numbered 0x15010501 takes an element 0x15010101, but
    // not 0x16010101.
    return only.trackNumber == 0 || only.trackNumber >> itemTypeShift == number >> itemTypeShift ? &only : nullptr;
}

bool ContentStorageReader::isClipWrapped(const ContainerTrack& track)
{
    if (track.wrapping == Wrapping::Clip)
        return true;
    // With several tracks the label alone decides. The answer is stored once given, but if
    // `holdsOneClip` throws, nothing is stored and a later call tries again.
    if (!m_holdsOneClip)
        m_holdsOneClip = m_tracks.size() == 1 && holdsOneClip();
    return *m_holdsOneClip;
}

/// OP-Atom files often carry the label of frame wrapping on a clip.
bool ContentStorageReader::holdsOneClip()
{
    ElementWalker walker(*this);
    const std::optional<KLV::Packet> first = walker.peek();
    if (!first)
        return false;
    if (isClipBeingWritten(m_reader, walker.partition(), *first))
        return true;

    // Where the index is yet to come, only what follows the element can tell.
    const bool isAtom = Metadata::Structural::isOPAtom(walker.partition().partitionPack().operationalPattern);
    const bool awaitsIndex = isAtom && !m_tracks.front().isPCM() && !hasIndexingInformation();
    // Without an index `spansSeveralEditUnits` could only say no for anything but PCM, so that
    // case goes on to look behind the element.
    if (!awaitsIndex && !spansSeveralEditUnits(*first))
        return false;
    try {
        walker.advance(*first);
        return !walker.peek();
    } catch (const Exceptions::NotEnoughData&) {
        // Too little data follows to tell. An OP-Atom element already found to span several units
        // passes as a clip; otherwise the question stays open and the caller gets the exception.
        if (awaitsIndex || !isAtom)
            throw;
        return true;
    }
}

bool ContentStorageReader::spansSeveralEditUnits(const KLV::Packet& element)
{
    const ContainerTrack& only = m_tracks.front();
    if (only.isPCM()) {
        // The extra sample allows for uneven rates: at 48000 Hz and 30000/1001 units a second, a
        // unit lasts 1601.6 samples, so an element of 1602 still counts as one unit.
        const std::int64_t samplesPerUnit = unitsWithin(secondsOf(1, only.editRate), only.samplingRate) + 1;
        return element.length() / only.bytesPerSample > static_cast<std::uint64_t>(samplesPerUnit);
    }
    const std::optional<std::uint64_t> first = m_index.around(0).streamOffset(0);
    const std::optional<std::uint64_t> second = m_index.around(1).streamOffset(1);
    // The gap between the first two offsets is the size of one content package, which an element
    // of a single unit cannot exceed. An unknown offset means no.
    return first && second && element.length() > *second - *first;
}

bool ContentStorageReader::isCustomWrapped(const ContainerTrack& track) const
{
    return track.wrapping == Wrapping::Custom && !m_profile->noContainerIsCustomWrapped().value_or(false);
}

bool ContentStorageReader::isFreeRunning(const ContainerTrack& track)
{
    const Rational32 packageRate = editRate();
    if (track.isPCM() && (isCustomWrapped(track) || packageRate == track.samplingRate))
        return true;
    // At a package rate of 25, a track with an edit rate of 50 runs free, while one whose edit
    // rate merely counts its samples does not.
    return track.editRate != packageRate && track.editRate != track.samplingRate;
}

Rational64 ContentStorageReader::startOffset(const ContainerTrack& track, std::int64_t editUnit,
                                             std::uint64_t streamOffset)
{
    const IndexTables::IndexEntry* entry = m_index.entry(editUnit);
    if (!entry || entry->posTable.empty())
        return 0;
    const IndexTables::IndexTable& table = m_index.around(editUnit);
    const IndexTables::DeltaEntry* delta = table.deltaEntryAt(editUnit, streamOffset);
    // `posTableIndex` counts from 1; 0 and below, or a number past the table, give no offset.
    if (!delta || delta->posTableIndex <= 0 || static_cast<std::size_t>(delta->posTableIndex) > entry->posTable.size())
        return 0;

    const Rational64 value = entry->posTable[delta->posTableIndex - 1];
    // A value of 1/2 at an edit rate of 25 is 1/50 second, which is exactly 960 samples at 48000
    // Hz, so it passes as edit units.
    const Rational64 asEditUnits = value / Rational64(track.editRate);
    const auto fallsOnSample = [&](const Rational64& seconds) {
        return (seconds * Rational64(track.samplingRate)).denominator() == 1;
    };
    auto decision = m_posTableIsInSeconds.find(track.trackID);
    if (decision == m_posTableIsInSeconds.end()) {
        // Only a value that misses the samples as edit units but hits one as seconds raises the
        // question. 1/48000 does so at 25 and 48000 Hz: 1/25 of a sample against exactly 1.
        if (fallsOnSample(asEditUnits) || !fallsOnSample(value))
            return asEditUnits;
        // Without a listener edit units win. The stored answer then holds for the track's later
        // values too, even those that would be clear by themselves.
        const bool agreed =
            m_posTableListener && m_posTableListener->valuesAreInSeconds(track.trackID, *table.segmentOf(editUnit));
        decision = m_posTableIsInSeconds.emplace(track.trackID, agreed).first;
    }
    return decision->second ? value : asEditUnits;
}

} // namespace MXF::SDK::MXFIO
