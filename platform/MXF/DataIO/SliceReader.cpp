/*
 * Keeps the bytes received but not yet handed out in a chain before an optional source. Reads fill
 * that chain and cut from its front; bytes given back go in front again. The offset is the count
 * of received bytes less the cached ones, so whatever is taken from the source, or skipped in it,
 * must be counted.
 */
#include "platform/MXF/DataIO/SliceReader.h"

#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>
#include <string>
#include <utility>

namespace MXF::SDK::DataIO {

SliceReader::SliceReader(SliceSource_ptr source)
    : m_source(std::move(source)), m_sourceStart(m_source ? m_source->absoluteOffset() : 0)
{
}

// `unget` counts nothing, so the bytes are counted here: 10 received less 10 cached give offset 0.
SliceReader::SliceReader(Chain bytes) : m_received(bytes.size())
{
    unget(std::move(bytes));
}

SliceReader::SliceReader(Slice bytes) : m_received(bytes.size())
{
    unget(std::move(bytes));
}

Slice SliceReader::read(std::uint64_t size)
{
    if (m_cache.empty())
        fillMore(size);
    return m_cache.pop_front(size);
}

Slice SliceReader::readAligned(std::uint64_t size)
{
    require(size);
    Slice slice = m_cache.makeSlice(0, size);
    m_cache.removePrefix(size);
    return slice;
}

std::uint8_t SliceReader::readByte()
{
    require(1);
    const std::uint8_t byte = m_cache.front()[0];
    m_cache.removePrefix(1);
    return byte;
}

Chain SliceReader::readChain(std::uint64_t size)
{
    require(size);
    Chain chain;
    m_cache.chopBegin(size, chain);
    return chain;
}

Slice SliceReader::peek(std::uint64_t size)
{
    fill(size);
    return m_cache.makeSlice(0, std::min(size, m_cache.size()));
}

std::uint64_t SliceReader::skip(std::uint64_t size)
{
    // Cached bytes go first, and the source skips the rest itself: with 10 cached, skipping 25
    // asks it for 15.
    std::uint64_t skipped = m_cache.removePrefix(size);
    if (skipped < size && !sourceEnded()) {
        const std::uint64_t inSource = m_source->skip(size - skipped);
        m_received += inSource;
        skipped += inSource;
    }
    return skipped;
}

std::optional<SliceSource::UnitStart> SliceReader::unitStartWithin(std::uint64_t after, std::uint64_t upTo)
{
    if (!m_source)
        return std::nullopt;
    // For a reader made at the source's offset 100, `after` 20 becomes 120, and a unit at 130
    // comes back as 30.
    std::optional<UnitStart> start = m_source->unitStartWithin(m_sourceStart + after, m_sourceStart + upTo);
    if (start)
        start->offset -= m_sourceStart;
    return start;
}

void SliceReader::unget(Slice slice)
{
    if (slice.empty())
        return;
    // A joined slice covers the front one too, which must go or its bytes would come twice.
    if (!m_cache.empty() && slice.tryJoin(m_cache.front()))
        m_cache.pop_front();
    m_cache.push_front(std::move(slice));
}

void SliceReader::unget(Chain&& chain)
{
    // Taken from the back, so that the first slice ends up in front.
    while (!chain.empty())
        unget(chain.pop_back());
}

bool SliceReader::fill(std::uint64_t size)
{
    while (m_cache.size() < size) {
        if (!fillMore(size - m_cache.size()))
            return false;
    }
    return true;
}

bool SliceReader::fillMore(std::uint64_t wish)
{
    while (!sourceEnded()) {
        Slice slice = m_source->read(wish);
        if (!slice)
            break;
        // An empty slice is no end of data, so the source is asked again.
        if (slice.empty())
            continue;
        m_received += slice.size();
        m_cache.extend(std::move(slice));
        return true;
    }
    return false;
}

void SliceReader::require(std::uint64_t size)
{
    if (!fill(size)) {
        throw Exceptions::NotEnoughData("Cannot read " + std::to_string(size) + " bytes: only " +
                                        std::to_string(m_cache.size()) + " are available.");
    }
}

} // namespace MXF::SDK::DataIO
