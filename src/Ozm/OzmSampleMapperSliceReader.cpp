#include "Ozm/OzmSampleMapperSliceReader.h"

#include "DataIO/QVMemoryBlockFactory.h"
#include "Kiv/Assert.h"

#include <algorithm>
#include <optional>

namespace Vantrel::Ozm {

using MXF::SDK::DataIO::Slice;

namespace {

constexpr std::uint64_t unitAlignment = 64;

std::optional<tagENCODINGUNITBASEINFO> unitInfo(IVoskStreamMapper& mapper, std::uint64_t unit)
{
    tagENCODINGUNITBASEINFO info;
    if (mapper.GetEncodedUnitInfo(unit, &info) < 0)
        return std::nullopt;
    return info;
}

/// The samples that a unit accounts for: its own count, unless an edit unit holds one sample or less.
std::uint64_t stepOf(const tagENCODINGUNITBASEINFO& unit, const Rational32& samplesPerEditUnit)
{
    const bool oneSampleEach = samplesPerEditUnit == Rational32(1, 1) || samplesPerEditUnit.numerator() < 0 ||
                               samplesPerEditUnit.numerator() / samplesPerEditUnit.denominator() < 1;
    return oneSampleEach ? 1 : unit.sampleCount;
}

std::uint64_t sourceSize(const MXF::SDK::DataIO::RandomAccessDataSource& source)
{
    return source.absoluteOffset() + source.remaining();
}

} // namespace

void OzmSampleMapperSliceReader::setStreamSource(MXF::SDK::DataIO::RandomAccessDataSource_ptr source)
{
    m_source = std::move(source);
}

void OzmSampleMapperSliceReader::setTrackMapper(std::uint64_t track, UzoPtr<IVoskStreamMapper> mapper)
{
    TrackEntry& entry = m_tracks[track];
    entry.mapper = std::move(mapper);
    entry.unitCount = entry.mapper->GetEncodedUnitCount();
}

void OzmSampleMapperSliceReader::setGroupDataWhenPossible(std::uint64_t track, bool group)
{
    m_tracks[track].groupingAllowed = group;
}

void OzmSampleMapperSliceReader::setSamplesPerEditUnit(std::uint64_t track, const Rational32& samplesPerEditUnit)
{
    m_tracks[track].samplesPerEditUnit = samplesPerEditUnit;
}

void OzmSampleMapperSliceReader::setTrackDuration(std::uint64_t track, std::uint64_t samples)
{
    m_tracks[track].duration = samples;
}

void OzmSampleMapperSliceReader::setTrackPosition(std::uint64_t track, std::uint64_t samplePosition)
{
    TrackEntry& entry = m_tracks[track];
    KIV_ENFORCE(entry.mapper, InvalidState, L"SampleMapper track " << track << L" is not set up.");
    IVoskStreamMapper& mapper = *entry.mapper;
    const auto requireUnit = [&](std::uint64_t unit) {
        const auto info = unitInfo(mapper, unit);
        if (!info)
            KIV_THROW(InvalidState, L"SampleMapper failed to retrieve encoded unit info for unit "
                                        << unit << L" for track " << track << L".");
        return *info;
    };

    entry.nextUnit = 0;
    // A sample that lies less than one edit unit's fraction in is read from the unit that holds it.
    const auto slack = static_cast<std::uint64_t>(entry.samplesPerEditUnit.denominator() - 1);
    std::uint64_t covered = 0;
    while (covered + slack < samplePosition) {
        const tagENCODINGUNITBASEINFO current = requireUnit(entry.nextUnit);
        if (current.sampleCount == 1 && current.runLength >= 2) {
            const std::uint64_t k = std::min(samplePosition - covered - 1, current.runLength - 1);
            const tagENCODINGUNITBASEINFO last = requireUnit(entry.nextUnit + k);
            if (last.firstSample < current.firstSample + k)
                KIV_THROW(InvalidStructure, L"EncodedUnit "
                                                << entry.nextUnit + k << L" has incorrect starting " << L"sample index "
                                                << last.firstSample << L", as encoding unit's " << entry.nextUnit
                                                << L" starting sample index is " << current.firstSample << L".");
            covered += last.firstSample - current.firstSample + last.sampleCount;
            entry.nextUnit += k + 1;
        } else if (current.sampleCount == 1 && current.runLength == 1) {
            // Units of one sample each: the unit of the sample has its number.
            entry.nextUnit = samplePosition;
            const auto target = unitInfo(mapper, samplePosition);
            if (!target || target->firstSample != samplePosition)
                KIV_THROW(InvalidState, L"SampleMapper failed to seek to encoded unit "
                                            << samplePosition << L" for track " << track << L".");
            covered = samplePosition;
        } else {
            covered += stepOf(current, entry.samplesPerEditUnit);
            entry.nextUnit += 1;
        }
    }
    requireUnit(entry.nextUnit);
}

Slice OzmSampleMapperSliceReader::readNextSlice(std::uint64_t track)
{
    TrackEntry& entry = m_tracks[track];
    KIV_ENFORCE(entry.mapper && m_source, InvalidState, L"SampleMapper track " << track << L" is not set up.");
    IVoskStreamMapper& mapper = *entry.mapper;
    const auto first = unitInfo(mapper, entry.nextUnit);
    if (!first)
        KIV_THROW(NotEnoughData, L"Failed to retrieve encoded unit info for unit " << entry.nextUnit << L" on track "
                                                                                   << track << L".");

    const Rational32& rate = entry.samplesPerEditUnit;
    const auto samplesOfEditUnit =
        static_cast<std::uint64_t>((rate.numerator() + rate.denominator() - 1) / rate.denominator());
    const std::uint64_t limit = std::max<std::uint64_t>(
        std::min(entry.duration - std::min(entry.samplesRead, entry.duration), samplesOfEditUnit), 1);

    std::uint64_t samples = stepOf(*first, rate);
    const std::uint64_t offset = first->byteOffset;
    std::uint64_t size = first->byteSize;
    std::uint64_t units = 1;
    if (entry.groupingAllowed && first->sampleCount == 1 && first->runLength >= 2) {
        const std::uint64_t lastUnit = entry.nextUnit + std::min(first->runLength - 1, limit - 1);
        if (const auto last = unitInfo(mapper, lastUnit)) {
            // A run is read with one read from its first unit's bytes to its last's; one that goes back would wrap.
            if (last->byteOffset < offset || last->firstSample < first->firstSample)
                KIV_THROW(InvalidStructure,
                          L"EncodedUnit " << lastUnit << L" has incorrect byte offset " << last->byteOffset
                                          << L" or starting sample index " << last->firstSample
                                          << L", as encoding unit's " << entry.nextUnit << L" byte offset is " << offset
                                          << L" and starting sample index is " << first->firstSample << L".");
            size = last->byteOffset + last->byteSize - offset;
            samples = last->firstSample + last->sampleCount - first->firstSample;
            units = lastUnit - entry.nextUnit + 1;
        }
    }
    entry.samplesRead += samples;
    entry.nextUnit += units;

    Slice slice(DataIO::QVMemoryBlockFactory::instance().create(size, unitAlignment));
    // A file shorter than the mapper says is truncated media, which the processor tells apart from other failures.
    std::uint64_t position = 0;
    try {
        position = m_source->seek(offset);
    } catch (const Exceptions::BaseException&) {
        position = m_source->absoluteOffset();
    }
    if (position != offset)
        KIV_THROW(NotEnoughData, L"SampleMapper failed to seek source to position "
                                     << offset << L". Position returned from seek is " << position << L". Source size: "
                                     << sourceSize(*m_source) << L".");
    const std::uint64_t count = m_source->read(slice.data(), size);
    if (count != size)
        KIV_THROW(NotEnoughData, L"SampleMapper failed to read " << size << L" bytes from source at position " << offset
                                                                 << L". Number of bytes read is " << count
                                                                 << L". Source size: " << sourceSize(*m_source)
                                                                 << L".");
    return slice;
}

bool OzmSampleMapperSliceReader::isReadingFinished(std::uint64_t track)
{
    const auto found = m_tracks.find(track);
    if (found == m_tracks.end())
        return false;
    TrackEntry& entry = found->second;
    if (!entry.mapper)
        return true;
    const auto slack = static_cast<std::uint64_t>(entry.samplesPerEditUnit.denominator() - 1);
    // Without this, a cut of a stream whose unit count is unknown would read on to the end of the file.
    if (entry.duration != unboundedDuration && entry.samplesRead + slack >= entry.duration)
        return true;
    if (entry.unitCount != 0)
        return entry.nextUnit >= entry.unitCount;
    if (unitInfo(*entry.mapper, entry.nextUnit))
        return false;
    if (entry.nextUnit == 0)
        KIV_THROW(InvalidState, L"Unable to read any media from track ID " << track << L" at position 0.");
    return true;
}

} // namespace Vantrel::Ozm
