#pragma once

#include "platform/MXF/DataIO/Chain.h"
#include "platform/MXF/DataIO/SliceSource.h"

#include <cstdint>

namespace MXF::SDK::DataIO {

/// Cuts a slice stream into pieces of the caller's choosing and takes pieces back. It asks the source for no more
/// than the call needs, and copies only to join bytes that lie in different blocks.
class SliceReader : public SliceSource {
public:
    explicit SliceReader(SliceSource_ptr source);

    /// Reads bytes that are all at hand; offsets count from their start.
    explicit SliceReader(Chain bytes);
    explicit SliceReader(Slice bytes);

    /// One slice of at most `size` bytes, or of any size for 0; null if there is none now.
    Slice read(std::uint64_t size) override;
    Slice nextSlice(std::uint64_t size) { return read(size); }

    /// Exactly `size` bytes. If there are fewer, these throw `NotEnoughData` and consume nothing.
    Slice readAligned(std::uint64_t size);
    Chain readChain(std::uint64_t size);
    std::uint8_t readByte();

    /// The next `size` bytes, or as many as there are, in one slice and without consuming them.
    Slice peek(std::uint64_t size);

    std::uint64_t skip(std::uint64_t size) override;

    /// The source's, at the offsets of this reader.
    std::optional<UnitStart> unitStartWithin(std::uint64_t after, std::uint64_t upTo) override;
    bool isMadeOfUnits() const override { return m_source && m_source->isMadeOfUnits(); }
    std::optional<std::uint64_t> firstUnitWithoutBytes() const override
    {
        return m_source ? m_source->firstUnitWithoutBytes() : std::nullopt;
    }

    /// Puts bytes that were read in front of the stream again.
    void unget(Slice slice);
    void unget(Chain&& chain);

    /// Reads from the source until `size` bytes are cached; false if it has no more now.
    bool fill(std::uint64_t size);

    /// Adds the source's next slice to the cache; false if it has none now.
    bool fillMore(std::uint64_t wish = anySize);

    /// The bytes taken from the source and not yet handed out.
    const Chain& cache() const { return m_cache; }
    std::uint64_t cachedSize() const { return m_cache.size(); }

    /// The bytes consumed since the reader was made.
    std::uint64_t absoluteOffset() const override { return m_received - m_cache.size(); }

    /// True when nothing is left to read. `sourceEnded` is true sooner: when all that is left is cached.
    bool endOfStream() const override { return m_cache.empty() && sourceEnded(); }
    bool sourceEnded() const { return !m_source || m_source->endOfStream(); }

private:
    void require(std::uint64_t size);

    SliceSource_ptr m_source;
    Chain m_cache; ///< Holds no empty slice.
    std::uint64_t m_received = 0;
    std::uint64_t m_sourceStart = 0; ///< The source's offset when the reader was made.
};

} // namespace MXF::SDK::DataIO
