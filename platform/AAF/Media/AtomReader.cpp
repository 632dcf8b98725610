#include "platform/AAF/Media/AtomReader.h"

#include "platform/AAF/Types/Exceptions.h"
#include "platform/MXF/Types/Exceptions.h"

namespace Moravel14::Zuvo::Generic {
namespace {

using namespace MXF::SDK::MXFIO;

const ContainerTrack& trackOf(const ContentStorageReader& storage, SlotID slotID)
{
    const ContainerTrack* track = storage.track(slotID);
    if (!track)
        throw Exceptions::InvalidFile(L"The essence container lacks the track of its file mob.");
    return *track;
}

} // namespace

AtomReader::AtomReader(std::shared_ptr<AtomFile> file, SlotID slotID, const Rational32& sampleRate)
    : m_file(std::move(file)), m_source(m_file->file()), m_reader(m_source),
      m_storage(m_reader, *m_file->essenceContainer()), m_track(trackOf(m_storage, slotID)), m_sampleRate(sampleRate),
      m_elements(m_storage, m_track, 0, sampleRate)
{
    if (!isUsableRate(sampleRate))
        throw Exceptions::InvalidFile(L"The file mob has no edit rate.");
    if (m_file->isComplete()) {
        m_source.assumeFinalSize();
        // Counting the samples walks the partitions a key and a length at a time. A growing file is read as it is,
        // since what a block held may since have been rewritten.
        m_source.readAhead();
    }
}

std::optional<MXF::SDK::KLV::Packet> AtomReader::find(std::int64_t sample)
{
    if (sample < 0 || (sample != m_next && !m_elements.seek(sample)))
        return std::nullopt;
    try {
        m_next = -1;
        const ElementReader::EditUnit unit = m_elements.read();
        if (!unit.data)
            return std::nullopt;
        if (unit.numberOfEditUnits > 1 && !m_track.isPCM() && !hasIndex())
            throw Exceptions::InvalidFile(L"The essence is one clip, and has no index that tells its frames apart.");
        m_next = sample + 1;
        m_found = std::max(m_found, m_next);
        return unit.data;
    } catch (const MXF::SDK::Exceptions::NotEnoughData&) {
        if (m_file->isComplete())
            throw;
        m_next = sample;
        return std::nullopt;
    }
}

std::int64_t AtomReader::available()
{
    if (!m_file->isComplete())
        return count();
    if (!m_finalCount) {
        // A cadence that began in another phase may leave an odd sample after the last edit unit.
        const std::int64_t stated = nearestUnits(m_track.duration, m_sampleRate);
        const bool endsOnSample = secondsOf(stated, m_sampleRate) == m_track.duration;
        m_finalCount = m_track.isPCM() && stated > 0 && endsOnSample ? std::min(count(), stated) : count();
    }
    return *m_finalCount;
}

/// The index gives a good start, but may lag behind the essence, count in other units, or be missing.
std::int64_t AtomReader::count()
{
    const std::int64_t indexed =
        unitsWithin(secondsOf(m_storage.indexedDuration(), m_storage.editRate()), m_sampleRate);
    if (indexed > m_found)
        find(indexed - 1);
    for (std::int64_t step = 1; step > 0;)
        step = find(m_found + step - 1) ? 2 * step : step / 2;
    return m_found;
}

void AtomReader::settleSampleSize(std::uint32_t bytes)
{
    if (!m_storage.settleSampleSize(m_track.trackID, bytes))
        return;
    // What was found was counted in samples of the other size.
    m_next = -1;
    m_found = 0;
    m_finalCount.reset();
}

std::optional<MediaIF::FirstElement> AtomReader::firstElement()
{
    if (!m_file->isComplete() || m_track.duration < 0)
        return std::nullopt;
    try {
        const std::optional<MXF::SDK::KLV::Packet> element = m_storage.firstElementOf(m_track);
        if (!element || !m_reader.holds(element->endAbsoluteOffset()))
            return std::nullopt;
        if (m_storage.isClipWrapped(m_track)) {
            const std::int64_t described =
                m_track.describedDuration < 0 ? -1 : nearestUnits(m_track.describedDuration, m_track.editRate);
            return MediaIF::FirstElement{element->length(), nearestUnits(m_track.duration, m_track.editRate),
                                         m_track.editRate, described};
        }
        return MediaIF::FirstElement{element->length(), 1, m_sampleRate};
    } catch (const MXF::SDK::Exceptions::NotEnoughData&) {
        // A complete file that is cut before its first element: reading it says so.
        return std::nullopt;
    }
}

bool AtomReader::hasConstantSampleSize()
{
    if (m_track.isPCM())
        return (Rational64(m_track.samplingRate) / Rational64(m_sampleRate)).denominator() == 1;
    const MXF::SDK::IndexTables::IndexTable& table = index().withEnd();
    const auto* first = table.segmentOf(0);
    const auto* second = table.segmentOf(1);
    return first && first->isCBE() && (!second || second->editUnitByteCount == first->editUnitByteCount);
}

std::uint8_t AtomReader::indexEntriesPerSample()
{
    const auto* segment = m_track.isPicture ? index().around(0).segmentOf(0) : nullptr;
    return segment && Rational64(segment->indexEditRate) == Rational64(m_sampleRate) * 2 ? 2 : 1;
}

} // namespace Moravel14::Zuvo::Generic
