/*
 * Answers questions about the samples of one essence file and turns positions of the master mob
 * into positions in that file. Requests for samples and index entries go through withReader(),
 * which locks the shared reader for the whole request. The position functions first compute the
 * place in the file with containerPosition(), then have requireSample() check it before they
 * consult the index.
 */
#include "platform/AAF/Media/MediaIF.h"

#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Media/AtomReader.h"
#include "platform/AAF/Mobs/SourceMobs.h"
#include "platform/AAF/Types/Translated.h"

namespace Moravel14::Zuvo::Generic {
namespace {

// The lock is held until `work` is done, so several questions to the reader get answers that fit
// together. Plain `auto` drops references, so the caller receives a value and not a reference into
// a reader that is no longer locked.
template <class Work>
auto withReader(AtomReader& reader, Work work)
{
    const std::lock_guard lock(reader.mutex);
    return translated([&] { return work(reader); });
}

[[noreturn]] void throwNotThere(std::int64_t sample)
{
    throw Exceptions::IndexOutOfBounds(L"The media file does not hold edit unit " + std::to_wstring(sample) +
                                       L", or not yet.");
}

/// Where pictures are reordered, a growing file also needs the index entry.
void requireSample(AtomReader& reader, std::int64_t sample, bool needsEntry)
{
    if (reader.file().isComplete()) {
        // The end itself is allowed: with 250 samples, positions 0 to 250 pass and 251 throws.
        if (sample < 0 || sample > reader.available())
            throwNotThere(sample);
    } else if (!reader.find(sample) || (needsEntry && reader.track().mayBeLongGOP && !reader.index().entry(sample))) {
        throwNotThere(sample);
    }
}

std::optional<MediaIF::MasterSlot> findMasterSlot(const ContainerIF& container, const MobID& fileMobID)
{
    for (const MobID& id : container.GetMasterMobIDs()) {
        const MobIF& master = *container.GetMob(id);
        for (const SlotID slotID : master.GetSlotIDs()) {
            for (const MediaSegment& segment : master.GetSegments(slotID)) {
                // The first match wins, in the order of mobs, slots and segments. Timecode slots
                // are passed over even if they refer to the file.
                if (segment.sourceMobID == fileMobID && master.GetSlotDataKind(slotID) != TrackKind::Timecode)
                    return MediaIF::MasterSlot{id, slotID};
            }
        }
    }
    return std::nullopt;
}

} // namespace

// The container and the file mob are kept by reference and must outlive this object.
MediaIF::MediaIF(const ContainerIF& container, const FileMobIF& fileMob, std::shared_ptr<AtomFile> file)
    : m_container(container), m_fileMob(fileMob), m_masterSlot(findMasterSlot(container, fileMob.GetMobID())),
      m_reader(std::make_shared<AtomReader>(std::move(file), fileMob.GetSlotIDAt(0), fileMob.GetEditRate()))
{
}

MediaIF::~MediaIF() = default;

MobID MediaIF::GetFileMobID() const
{
    return m_fileMob.GetMobID();
}

std::int64_t MediaIF::GetSampleCount() const
{
    return m_container.IsComplete() ? GetAvailableLength() : unknownLength;
}

std::int64_t MediaIF::GetAvailableLength() const
{
    return withReader(*m_reader, [](AtomReader& reader) { return reader.available(); });
}

bool MediaIF::HasConstantSampleSize() const
{
    return withReader(*m_reader, [](AtomReader& reader) { return reader.hasConstantSampleSize(); });
}

std::uint32_t MediaIF::GetSampleSize(std::int64_t index) const
{
    const auto sample = withReader(*m_reader, [=](AtomReader& reader) { return reader.find(index); });
    if (!sample)
        throwNotThere(index);
    // A length beyond 32 bits is reported as the largest value instead of wrapping round to a
    // small one.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(sample->length(), UINT32_MAX));
}

void MediaIF::SettlePCMSampleSize(std::uint32_t bytes)
{
    withReader(*m_reader, [=](AtomReader& reader) { reader.settleSampleSize(bytes); });
}

std::optional<MediaIF::FirstElement> MediaIF::GetFirstElement() const
{
    return withReader(*m_reader, [](AtomReader& reader) { return reader.firstElement(); });
}

MXF::SDK::DataIO::Slice MediaIF::ReadSample(std::int64_t index)
{
    return withReader(*m_reader, [=](AtomReader& reader) {
        const auto sample = reader.find(index);
        // The bytes are read while the lock is still held.
        return sample ? sample->value().readSlice() : MXF::SDK::DataIO::Slice();
    });
}

bool MediaIF::canSeekInContainer() const
{
    return withReader(*m_reader, [](AtomReader& reader) {
        return !reader.file().isComplete() || !reader.track().mayBeLongGOP || reader.hasIndex();
    });
}

std::uint8_t MediaIF::GetIndexEntriesPerFrame() const
{
    return withReader(*m_reader, [](AtomReader& reader) { return reader.indexEntriesPerSample(); });
}

MediaIF::IndexEntry MediaIF::GetIndexEntry(std::int64_t index) const
{
    return withReader(*m_reader, [=](AtomReader& reader) {
        requireSample(reader, index, true);
        // Entries are counted in fields where there are two for each sample, so sample 10 then
        // starts at entry 20.
        const auto* entry = reader.index().entry(index * reader.indexEntriesPerSample());
        // A sample that exists without an index entry counts as a random access point with no
        // offsets.
        if (!entry)
            return IndexEntry();
        return IndexEntry{entry->temporalOffset, entry->keyFrameOffset, (entry->flags & entry->randomAccess) != 0};
    });
}

std::int64_t MediaIF::containerPosition(std::int64_t masterPosition) const
{
    const Rational32 rate = m_fileMob.GetEditRate();
    const SlotID fileSlotID = m_fileMob.GetSlotIDAt(0);
    // The slot may count at another rate than the file mob, so its origin is converted before
    // anything is added to it.
    const std::int64_t origin =
        convertUnits(m_fileMob.GetSlotOrigin(fileSlotID), m_fileMob.GetSlotEditRate(fileSlotID), rate);
    if (!m_masterSlot)
        return origin + masterPosition;

    const MobIF& master = *m_container.GetMob(m_masterSlot->mobID);
    std::int64_t shift = master.GetSlotOrigin(m_masterSlot->slotID);
    // Segments that play before this file push its start back, and a negative length counts as 0.
    // If 50 units precede a segment that starts at 10 in the file, the shift is -50 + 10 = -40,
    // and master position 60 falls on sample 20, before the origin is added.
    for (const MediaSegment& segment : master.GetSegments(m_masterSlot->slotID)) {
        if (segment.sourceMobID == GetFileMobID()) {
            shift += segment.sourceStartTime;
            break;
        }
        shift -= std::max<std::int64_t>(segment.length, 0);
    }
    // The shift was summed at the master slot's rate, but `masterPosition` already has the file's
    // rate, so only the shift is converted.
    return origin + masterPosition + convertUnits(shift, master.GetSlotEditRate(m_masterSlot->slotID), rate);
}

std::int64_t MediaIF::essenceContainerPositionForMasterMobPosition(std::int64_t masterPosition) const
{
    const std::int64_t position = containerPosition(masterPosition);
    withReader(*m_reader, [=](AtomReader& reader) { requireSample(reader, position, false); });
    return position;
}

std::int64_t MediaIF::computeEssenceContainerPreChargeForMasterMobPosition(std::int64_t masterPosition) const
{
    return withReader(*m_reader, [position = containerPosition(masterPosition)](AtomReader& reader) -> std::int64_t {
        // Nothing precedes position 0, so it needs no index entry.
        requireSample(reader, position, position > 0);
        if (!reader.track().mayBeLongGOP || position == 0)
            return 0;
        const std::int64_t entries = reader.indexEntriesPerSample();
        // The index answers in entries, which the division turns back into samples: at one entry
        // each, position 14 with a decoding start of 12 gives 2.
        return position - reader.index().decodingStart(position * entries, false) / entries;
    });
}

std::int64_t MediaIF::computeEssenceContainerRollOutForMasterMobPosition(std::int64_t lastMasterPosition) const
{
    return withReader(*m_reader, [last = containerPosition(lastMasterPosition)](AtomReader& reader) -> std::int64_t {
        // A range of no length ends before the first sample.
        if (last < 0 || !reader.track().mayBeLongGOP)
            return 0;
        requireSample(reader, last, true);
        const std::int64_t entries = reader.indexEntriesPerSample();
        // The index is given the end of the range, one past the last sample. A part of a sample
        // counts as a whole one: 3 entries at 2 for each sample give (3 + 1) / 2 = 2.
        return (reader.index().rollOut((last + 1) * entries) + entries - 1) / entries;
    });
}

void MediaIF::RestoreState(const State& state)
{
    // A finished file has its whole index in the footer, and the earlier reader would not know its duration.
    const bool bothGrow = state && !state->file().isComplete() && !m_container.IsComplete();
    // `bothGrow` is false for a null state, so it has to be tested first. The state of another
    // file is ignored and the new reader stays.
    if (bothGrow && state->file().fileMobID() == GetFileMobID())
        m_reader = state;
}

} // namespace Moravel14::Zuvo::Generic
