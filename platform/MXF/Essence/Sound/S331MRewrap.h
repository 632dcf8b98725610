#pragma once

#include "platform/MXF/DataIO/Chain.h"
#include "platform/MXF/DataIO/SliceSource.h"
#include "platform/MXF/Essence/Sound/SampleCadence.h"

#include <cstdint>
#include <memory>

namespace MXF::SDK::Essence::Converters {

/// Where the elements of an `S331MRewrap` come from, one at a time.
class S331MElementSource {
public:
    virtual ~S331MElementSource() = default;

    /// The next element, which may be empty; null when there is none now. May block.
    virtual DataIO::Slice next() = 0;
    /// True once no further element will come.
    virtual bool ended() const = 0;
};

/// A source of 8-channel AES3 elements (ST 331), one for each edit unit, as `S331MMux` makes them from the channels
/// that `S331MDemux` takes out of other such elements, without taking those apart. Each word keeps its sound, cut to
/// the stored width, and gets its channel number and nothing else; channels beyond the count, and below it those that
/// an element of fewer than eight marks invalid, are silent; the samples are dealt out in the cadence of the edit rate
/// from the first element on, and the last element is filled up with silence. An element that comes out as it went
/// in, as a rewrap's usually does, is passed on as it is.
class S331MRewrap final : public DataIO::SliceSource {
public:
    /// `channels` from 1 to 8 and 16 or 24 `bitsPerSample`, else it throws `InvalidValue`.
    S331MRewrap(std::shared_ptr<S331MElementSource> elements, const Templates::Rational32& editRate, unsigned channels,
                unsigned bitsPerSample);

    /// Throws what `S331MDemux::handleData` throws for an element that it cannot take apart.
    DataIO::Slice read(std::uint64_t size) override;
    std::uint64_t absoluteOffset() const override { return m_offset; }
    bool endOfStream() const override;
    std::uint64_t skip(std::uint64_t size) override { return skipByReading(size); }

    /// How many elements went out as they came in, and how many were made anew.
    std::uint64_t passedOn() const { return m_passedOn; }
    std::uint64_t made() const { return m_elementCount - m_passedOn; }

private:
    bool produce();
    bool passOn(const DataIO::Slice& element);
    void makeFromPending();

    const std::shared_ptr<S331MElementSource> m_elements;
    const SampleCadence m_cadence;
    const unsigned m_channels;
    const std::uint32_t m_soundBits; ///< The bits of a word that keep their sound.
    const std::uint8_t m_validChannels;
    DataIO::Chain m_pending; ///< Words of samples, as they go out, still to be dealt out.
    DataIO::Chain m_out;
    std::uint64_t m_elementCount = 0;
    std::uint64_t m_passedOn = 0;
    std::uint64_t m_offset = 0;
};

} // namespace MXF::SDK::Essence::Converters
