/*
 * Finds out how long the next frame is, waits until the cache holds all of it and then cuts it off
 * as one chain. nextFrameSize lets the subclass parse the headers through look and find, which
 * consume nothing. A parse that runs out of data is abandoned by throwing Incomplete and starts
 * again from the frame's first byte on a later call, so parseFrame must bear repetition.
 */
#include "platform/MXF/Essence/Picture/FramedAnalyzer.h"

#include "platform/MXF/DataIO/SyncWordFinder.h"
#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>

namespace MXF::SDK::GenericContainer {

bool FramedAnalyzer::readUnit(EditUnit& unit)
{
    const std::optional<std::uint64_t> size = nextFrameSize();
    if (size)
        unit.chain = m_reader.readChain(*size);
    return size.has_value();
}

DataIO::Slice FramedAnalyzer::look(std::uint64_t offset, std::uint64_t size)
{
    if (offset + size > maxUnitSize)
        reject("a frame is impossibly large");
    if (!m_reader.fill(offset + size))
        throw Incomplete();
    return m_reader.cache().makeSlice(offset, size);
}

std::optional<std::uint64_t> FramedAnalyzer::find(std::uint64_t offset, std::uint32_t word, std::uint32_t mask)
{
    constexpr std::uint64_t overlap = sizeof word - 1;
    for (;;) {
        DataIO::SliceReader cached(m_reader.cache());
        cached.skip(offset);
        if (DataIO::SyncWordFinder(cached, word, mask).find().found)
            return cached.absoluteOffset();
        // Resumes three bytes before the end of the cache, since a word may straddle two reads: at
        // 997 if 1000 bytes are cached.
        offset = std::max(offset, std::max(m_reader.cachedSize(), overlap) - overlap);
        if (offset > maxUnitSize)
            reject("a frame has no end");
        if (!m_reader.fillMore()) {
            if (m_reader.sourceEnded())
                return std::nullopt;
            throw Incomplete();
        }
    }
}

std::optional<std::uint64_t> FramedAnalyzer::nextFrameSize()
{
    if (hasFormat() && !mayStartWithZero())
        skipPadding();
    if (m_reader.cachedSize() == 0 && !m_reader.fillMore())
        return std::nullopt;
    try {
        const Frame frame = parseFrame();
        acceptFormat(frame.format);
        // Asks for no bytes, but throws unless the whole frame is cached, as readUnit needs it.
        look(frame.size, 0);
        return frame.size;
    } catch (const Incomplete&) {
        // Too few bytes are an error only once the source has ended.
        if (m_reader.sourceEnded())
            reject("the stream ends inside a frame");
        return std::nullopt;
    } catch (const Exceptions::InvalidLength&) {
        reject("a header is shorter than its fields");
    }
}

void FramedAnalyzer::skipPadding()
{
    while (m_reader.cachedSize() > 0 || m_reader.fillMore()) {
        const DataIO::Slice& next = m_reader.cache().front();
        const std::uint64_t zeros =
            std::find_if(next.begin(), next.end(), [](auto byte) { return byte; }) - next.begin();
        // Nothing skipped means that a nonzero byte is in front; a slice of zeros alone leads to
        // another round.
        if (m_reader.skip(zeros) == 0)
            return;
    }
}

} // namespace MXF::SDK::GenericContainer
