#pragma once

#include "DataIO/ElementUnitSink.h"
#include "DataIO/Sound/SoundCadence.h"

#include <cstdint>

namespace Vantrel::DataIO {

/// Takes PCM in units of any length and passes it on an edit unit at a time; `close` passes on what is left.
class PCMAligningProxySink final : public ElementUnitSink {
public:
    /// `blockAlign` is the bytes of one sample of all channels.
    PCMAligningProxySink(ElementUnitSink_ptr sink, std::uint32_t blockAlign, const Rational32& audioSamplingRate,
                         const Rational32& editRate);

    /// Whether an incomplete last edit unit is completed with zeros. At first it is not.
    void setFillUpSilence(bool fillUp) { m_fillUpSilence = fillUp; }

    void write(ElementUnit&& elementUnit) override;
    void close() override;
    bool closed() const override { return m_sink->closed(); }

private:
    std::uint64_t unitSize() const { return m_blockAlign * m_cadence.samples(); }
    void passOn(std::uint64_t size);

    const ElementUnitSink_ptr m_sink;
    const std::uint32_t m_blockAlign;
    SoundCadence m_cadence;
    bool m_fillUpSilence = false;
    Chain m_backlog;
};

} // namespace Vantrel::DataIO
