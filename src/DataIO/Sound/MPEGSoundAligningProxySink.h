#pragma once

#include "DataIO/BoundedSliceSink.h"
#include "DataIO/ElementUnit.h"
#include "DataIO/Sound/SoundCadence.h"

#include <cstdint>

namespace Vantrel::DataIO {

/// Cuts MPEG audio of a constant bit rate into a slice for each edit unit; `close` passes on what is left.
/// It only counts, with a whole number of bytes to a sample, so the cuts keep pace with the sound only at bit rates
/// such as 384,000 at 48 kHz.
class MPEGSoundAligningProxySink final : public BoundedSliceSink {
public:
    MPEGSoundAligningProxySink(BoundedSliceSink_ptr sink, const Rational32& editRate,
                               const Rational32& audioSamplingRate, const Rational32& mpegSampleRate,
                               std::uint32_t bitRate);

    void write(Slice slice) override;
    void close() override;
    bool closed() const override { return m_sink->closed(); }

private:
    std::uint64_t unitSize() const;
    void passOn(std::uint64_t size);

    const BoundedSliceSink_ptr m_sink;
    SoundCadence m_cadence;
    const std::uint64_t m_samplesPerMPEGSample;
    const std::uint64_t m_bytesPerMPEGSample;
    Chain m_backlog;
};

} // namespace Vantrel::DataIO
