#pragma once

#include "DataIO/ElementUnitSink.h"
#include "DataIO/Sound/SoundCadence.h"
#include "Model/Forward.h"
#include "platform/MXF/DataIO/BufferSliceSource.h"
#include "platform/MXF/DataIO/SliceReader.h"

#include <memory>
#include <optional>

namespace Vantrel::Processors::AudioEditRateConverterHelperClasses {

/// Collects sound that comes in pieces of any size and cuts it into the edit units of a track. It serves one stream:
/// `splitData` for each piece, then `flush`.
class AudioDataConverter {
public:
    virtual ~AudioDataConverter() = default;

    /// Writes the units that can be made now.
    void splitData(DataIO::ElementUnit&& unit, DataIO::ElementUnitSink& sink);

    /// Writes the rest. Throws `InvalidState` if there was sound, but too little for any unit.
    void flush(DataIO::ElementUnitSink& sink);

protected:
    /// Until the flush, no unit is cut while less than `lookAhead` bytes are buffered.
    explicit AudioDataConverter(std::uint64_t lookAhead);

    /// The next unit; nothing while more sound is needed, and at the end.
    virtual std::optional<DataIO::ElementUnit> readNextData() = 0;

    /// Whether a stream that ends before it has once filled the look-ahead is cut all the same.
    virtual bool acceptsShortStream() const = 0;

    const std::shared_ptr<MXF::SDK::DataIO::BufferSliceSource> m_bufferSource;

private:
    bool writeNextUnit(DataIO::ElementUnitSink& sink);

    const std::uint64_t m_lookAhead;
    std::uint64_t m_bytesReceived = 0;
    std::uint64_t m_editUnitsWritten = 0;
};

/// Cuts PCM by counting samples, and completes the last unit with silence.
class PCMAudioDataConverter final : public AudioDataConverter {
public:
    /// The track, which is that of the output, must have wave data.
    explicit PCMAudioDataConverter(const SoundTrackInfo& track);

private:
    std::optional<DataIO::ElementUnit> readNextData() override;
    bool acceptsShortStream() const override { return false; }

    DataIO::SoundCadence m_cadence;
    const std::uint32_t m_blockAlign;
    MXF::SDK::DataIO::SliceReader m_reader;
};

/// The bytes of the largest edit unit that a PCM track with wave data can have.
std::uint64_t largestPCMUnitSize(const SoundTrackInfo& track);

} // namespace Vantrel::Processors::AudioEditRateConverterHelperClasses
