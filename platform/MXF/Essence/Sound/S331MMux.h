#pragma once

#include "platform/MXF/DataIO/SliceReader.h"
#include "platform/MXF/Essence/Sound/SampleCadence.h"

#include <cstdint>
#include <vector>

namespace MXF::SDK::Essence {

/// The element of an edit unit with silence in all channels.
DataIO::Slice silentS331MElement(const SampleCadence& cadence, std::uint64_t position, std::uint8_t validChannels);

} // namespace MXF::SDK::Essence

namespace MXF::SDK::Essence::Converters {

/// A source of 8-channel AES3 elements (ST 331), one for each edit unit, made from little-endian PCM streams.
/// Streams that end early, and the last element, are filled up with silence.
class S331MMux final : public DataIO::SliceSource {
public:
    explicit S331MMux(const Templates::Rational32& editRate);

    /// The stream's channels take the next free places. `bitsPerSample` is the stored width: 16, 24 or 32. Throws
    /// `InvalidFormat` for another, for more than 24 significant bits, for a rate other than 48 kHz or a ninth channel.
    void addPCMStream(DataIO::SliceSource_ptr source, std::uint16_t bitsPerSample, std::uint16_t quantizationBits,
                      std::uint16_t channels, std::uint32_t samplingRate, std::uint16_t blockAlign);

    DataIO::Slice read(std::uint64_t size) override;
    std::uint64_t absoluteOffset() const override { return m_offset; }
    bool endOfStream() const override;
    std::uint64_t skip(std::uint64_t size) override { return skipByReading(size); }

private:
    struct Stream {
        DataIO::SliceReader reader;
        unsigned firstChannel;
        unsigned channels;
        unsigned sampleSize;
    };

    bool gatherSamples(std::uint64_t sampleCount);
    DataIO::Slice makeElement(std::uint64_t sampleCount);

    const SampleCadence m_cadence;
    std::vector<Stream> m_streams;
    unsigned m_channelCount = 0;
    std::uint64_t m_elementCount = 0;
    DataIO::Chain m_pending;
    std::uint64_t m_offset = 0;
};

} // namespace MXF::SDK::Essence::Converters
