#include "platform/MXF/Essence/Picture/StartCodeAnalyzer.h"

#include "platform/MXF/DataIO/SyncWordFinder.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace MXF::SDK::GenericContainer::MPEG {
namespace {

using DataIO::Chain;
using DataIO::SyncWordFinder;

constexpr std::uint64_t maxLeadingZeros = 1 << 20;

void append(Chain& chain, Chain&& more)
{
    while (!more.empty())
        chain.extend(more.pop_front());
}

bool isAllZero(const Chain& chain)
{
    return std::all_of(chain.begin(), chain.end(), [](const DataIO::Slice& slice) {
        return std::all_of(slice.begin(), slice.end(), [](std::uint8_t byte) { return byte == 0; });
    });
}

/// Whether the last `count` bytes of the chain, which has as many, are zeros.
bool endsInZeros(const Chain& chain, std::uint64_t count)
{
    for (const DataIO::Slice* slice = chain.end(); count != 0 && slice != chain.begin();) {
        --slice;
        const std::uint64_t inSlice = std::min<std::uint64_t>(count, slice->size());
        if (!std::all_of(slice->end() - inSlice, slice->end(), [](std::uint8_t byte) { return byte == 0; }))
            return false;
        count -= inSlice;
    }
    return count == 0;
}

std::string unitName(std::uint64_t number)
{
    return "edit unit " + std::to_string(number);
}

std::string notOpeningAPicture(std::uint64_t number)
{
    return unitName(number) +
           " of the stream does not begin with a start code that opens a picture, so it would be read as part of the "
           "one before it";
}

} // namespace

Utils::TimeCode StartCodeAnalyzer::currentTimeCode() const
{
    return m_sequence.empty() ? m_nextTimeCode : m_sequence.front().timeCode;
}

void StartCodeAnalyzer::describeGroups(Metadata::Structural::MPEG2VideoDescriptor& descriptor) const
{
    descriptor.constantBFrames(statistics().constantBPictures);
    descriptor.closedGOP(statistics().closedGOPs);
    descriptor.identicalGOP(statistics().identicalGOPs);
    descriptor.maxGOP(statistics().maxGOP);
    descriptor.bPictureCount(statistics().maxBPictures);
}

bool StartCodeAnalyzer::analyzeStart()
{
    while (statistics().frames == 0 && readFrame()) {
    }
    return statistics().frames > 0;
}

bool StartCodeAnalyzer::readUnit(EditUnit& unit)
{
    const Templates::Rational32 duration = unit.duration;
    while (!m_sequence.pop(unit)) {
        if (!readFrame())
            return false;
    }
    unit.duration = duration;
    m_nextTimeCode = unit.timeCode + 1;
    return true;
}

bool StartCodeAnalyzer::readFrame()
{
    SyncWordFinder finder(m_reader, SyncWordFinder::startCodePrefix, SyncWordFinder::prefixMask);
    std::array<std::uint8_t, SegmentStart::extent> start;
    while (!m_ended) {
        const std::uint64_t limit = m_segmentCode ? maxUnitSize : m_maximumToSkip + maxLeadingZeros;
        DataIO::SyncResult result = finder.find(limit, m_segmentCode ? codesWithin(*m_segmentCode) : nullptr);
        append(m_segment, std::move(result.skipped));
        if (m_frame.size() + m_segment.size() >= limit)
            reject("the next start code is missing");
        if (!result.found && m_reader.endOfStream()) {
            closeSegment();
            requireUnitsOpenFrames(std::nullopt);
            closeStream();
            return true;
        }
        if (!result.found || (!m_reader.fill(start.size()) && !m_reader.sourceEnded()))
            break;

        start = {};
        m_reader.cache().copyTo(0, std::span(start).first(std::min(start.size(), m_reader.cachedSize())));
        closeSegment();
        const bool opensFrame = startsFrame(start);
        requireUnitsOpenFrames(opensFrame, start[prefixSize]);
        if (opensFrame) {
            closeFrame();
            return true;
        }
        m_segmentCode = start[prefixSize];
        m_segment = m_reader.readChain(prefixSize);
    }
    return false;
}

void StartCodeAnalyzer::closeSegment()
{
    if (!m_segmentCode) {
        dropLeadingBytes();
    } else {
        try {
            parseSegment(*std::exchange(m_segmentCode, std::nullopt), m_segment);
        } catch (const Exceptions::NotEnoughData&) {
            reject("a header is cut short");
        }
    }
    append(m_frame, std::move(m_segment));
}

void StartCodeAnalyzer::dropLeadingBytes()
{
    if (isAllZero(m_segment))
        return;
    if (m_segment.size() > m_maximumToSkip)
        reject("the stream does not begin with a start code");
    m_droppedLeadingBytes += m_segment.size();
    m_segment.clear();
}

// Looks at the units that begin up to the reader's offset: at a start code of `code`, which `opensFrame` or not, or
// at the end of the stream. The frame in hand holds the bytes up to there.
void StartCodeAnalyzer::requireUnitsOpenFrames(std::optional<bool> opensFrame, std::optional<std::uint8_t> code)
{
    // A unit of no bytes begins nowhere, and passed over it would put every picture after it an edit unit early. One
    // after the last picture, as some sources end a stream, moves none.
    if (const std::optional<std::uint64_t> empty = m_reader.firstUnitWithoutBytes()) {
        reject(unitName(*empty) +
               " of the stream holds no bytes, so the pictures after it would be read an edit unit early");
    }
    const std::uint64_t at = m_reader.absoluteOffset();
    const std::uint64_t after = std::exchange(m_unitsCheckedUpTo, at);
    m_zerosOfNextUnit.reset();
    // A unit that begins with the end code of the sequence before it opens its picture at the next start code; the end
    // code stays with the picture that it ends, as a stream cut at its pictures has it.
    if (const std::optional<std::uint64_t> ended = std::exchange(m_unitBehindSequenceEnd, std::nullopt)) {
        if (!opensFrame.value_or(false) || m_reader.unitStartWithin(after, at)) {
            reject(notOpeningAPicture(*ended));
        }
        return;
    }
    const std::optional<DataIO::SliceSource::UnitStart> unit = m_reader.unitStartWithin(after, at);
    // Bytes in front of the first segment that were dropped belong to no frame, but a whole unit of them would be lost.
    if (m_frame.empty()) {
        if (unit) {
            DataIO::SliceSource::UnitStart last = *unit;
            while (const std::optional<DataIO::SliceSource::UnitStart> later =
                       m_reader.unitStartWithin(last.offset, at))
                last = *later;
            reject(last.number == 1 ? unitName(0) + " of the stream holds no picture, and would be lost"
                                    : "edit units 0 to " + std::to_string(last.number - 1) +
                                          " of the stream hold no picture, and would be lost");
        }
        return;
    }
    if (!unit) {
        // A frame that opens within a unit makes that unit hold two: cut in two, it would shift every later frame
        // one unit early. Known once the next unit begins, or at the end of a stream that has shown its units.
        m_frameOpenedWithinUnit = m_frameOpenedWithinUnit || opensFrame.value_or(false);
        if (!opensFrame && m_frameOpenedWithinUnit) {
            // The first unit has begun with the stream, and may be its only one.
            if (m_lastUnit || m_reader.isMadeOfUnits())
                rejectTwoFramesIn(m_lastUnit.value_or(0));
        }
        return;
    }
    if (std::exchange(m_frameOpenedWithinUnit, false))
        rejectTwoFramesIn(unit->number - 1);
    m_lastUnit = unit->number;

    const std::uint64_t ahead = at - unit->offset;
    const bool beginsWithStartCode = opensFrame && ahead <= m_frame.size() && endsInZeros(m_frame, ahead) &&
                                     !m_reader.unitStartWithin(unit->offset, at);
    if (beginsWithStartCode && !*opensFrame && code && endsSequence(*code) && holdsPicture()) {
        m_unitBehindSequenceEnd = unit->number;
        return;
    }
    if (!beginsWithStartCode || (!*opensFrame && holdsPicture())) {
        reject(notOpeningAPicture(unit->number));
    }
    if (!*opensFrame) {
        reject(unitName(unit->number - 1) + " of the stream holds no picture, so " + unitName(unit->number) +
               " would be read as part of it");
    }
    m_zerosOfNextUnit = ahead;
}

void StartCodeAnalyzer::rejectTwoFramesIn(std::uint64_t unitNumber)
{
    reject(unitName(unitNumber) +
           " of the stream holds more than one picture, so the pictures after it would be read an edit unit early");
}

void StartCodeAnalyzer::closeFrame()
{
    if (m_zerosOfNextUnit) {
        m_frame.chopEnd(*std::exchange(m_zerosOfNextUnit, std::nullopt), m_segment);
    } else {
        // A zero that came in another piece than the prefix is stuffing of the earlier frame.
        const DataIO::Slice& last = m_frame.back();
        if (hasFourByteStartCodes() && last.end()[-1] == 0 && last.end() == m_reader.cache().front().begin())
            m_frame.chopEnd(1, m_segment);
    }

    EditUnit unit;
    const PictureSequence::Picture picture = finishFrame(unit).value();
    unit.chain = std::move(m_frame);
    m_sequence.push(std::move(unit), picture);
}

void StartCodeAnalyzer::closeStream()
{
    EditUnit unit;
    if (const std::optional<PictureSequence::Picture> picture = finishFrame(unit)) {
        unit.chain = std::move(m_frame);
        m_sequence.push(std::move(unit), *picture);
    } else if (validates() && !m_frame.empty()) {
        reject("the stream ends with headers that have no picture");
    }
    m_sequence.flush();
    m_ended = true;
}

} // namespace MXF::SDK::GenericContainer::MPEG
