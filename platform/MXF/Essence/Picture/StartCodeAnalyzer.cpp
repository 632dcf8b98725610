#include "platform/MXF/Essence/Picture/StartCodeAnalyzer.h"

#include "platform/MXF/DataIO/SyncWordFinder.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>
#include <array>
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
            closeStream();
            return true;
        }
        if (!result.found || (!m_reader.fill(start.size()) && !m_reader.sourceEnded()))
            break;

        start = {};
        m_reader.cache().copyTo(0, std::span(start).first(std::min(start.size(), m_reader.cachedSize())));
        closeSegment();
        if (startsFrame(start)) {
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
    m_segment.clear();
}

void StartCodeAnalyzer::closeFrame()
{
    // A zero that came in another piece than the prefix is stuffing of the earlier frame.
    const DataIO::Slice& last = m_frame.back();
    if (hasFourByteStartCodes() && last.end()[-1] == 0 && last.end() == m_reader.cache().front().begin())
        m_frame.chopEnd(1, m_segment);

    EditUnit unit;
    const PictureSequence::Picture picture = finishFrame(unit).value();
    unit.chain = std::move(m_frame);
    m_sequence.push(std::move(unit), picture);
}

void StartCodeAnalyzer::closeStream()
{
    closeSegment();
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
