#pragma once

#include "Core/Rates.h"
#include "Ozm/IMediaFileSliceReader.h"
#include "platform/Components/UzoPtr.h"

#include <Vantrel/Plugins/VoskStream.h>

#include <vector>

namespace Vantrel::Ozm {

/// Asks a sample provider for the decoded samples of one edit unit a call, in the format of one buffer descriptor, and
/// hands its block on without copying. At a fractional number of samples per edit unit the counts follow the cadence
/// (1602, 1602, 1601, 1602, 1601 at 8008/5).
class OzmSampleProviderSliceReader final : public IMediaFileSliceReader {
public:
    /// `descriptor` holds one record; `end` is the stream's last sample position plus one.
    OzmSampleProviderSliceReader(UzoPtr<IVoskStreamProvider> provider, std::vector<std::uint8_t> descriptor,
                                 std::uint64_t start, std::uint64_t end, const Rational32& samplesPerEditUnit);

    /// Negative: no limit.
    void setDuration(std::int64_t samples);

    /// `NotEnoughData` when the provider gives nothing.
    MXF::SDK::DataIO::Slice readNextSlice(std::uint64_t track) override;
    bool isReadingFinished(std::uint64_t track) override;

private:
    UzoPtr<IVoskAVBuffer> requestSamples(std::uint64_t count, class MemBlockAllocator& allocator);

    UzoPtr<IVoskStreamProvider> m_provider;
    const std::vector<std::uint8_t> m_descriptor;
    const std::uint64_t m_start;
    const std::uint64_t m_end;
    std::uint64_t m_duration = UINT64_MAX;
    std::uint64_t m_samplesRead = 0;
    std::uint64_t m_editUnitsRead = 0;
    bool m_finished = false;
    const Rational32 m_samplesPerEditUnit;
};

} // namespace Vantrel::Ozm
