#pragma once

#include "DataIO/ElementUnitSource.h"
#include "DataIO/Sound/SoundCadence.h"
#include "platform/MXF/DataIO/SliceReader.h"

#include <cstdint>

namespace Vantrel::DataIO {

/// Reads PCM in units of any length and gives it an edit unit at a time. The last unit may be short, or empty.
class PCMAligningProxySource final : public ElementUnitSource {
public:
    /// `blockAlign` is the bytes of one sample of all channels.
    PCMAligningProxySource(ElementUnitSource_ptr source, std::uint32_t blockAlign, const Rational32& audioSamplingRate,
                           const Rational32& editRate);

    std::optional<ElementUnit> read() override;
    bool endOfStream() const override { return m_sourceReader.endOfStream(); }

private:
    MXF::SDK::DataIO::SliceReader m_sourceReader;
    const std::uint32_t m_blockAlign;
    SoundCadence m_cadence;
};

} // namespace Vantrel::DataIO
