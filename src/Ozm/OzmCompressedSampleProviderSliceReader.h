#pragma once

#include "Ozm/IMediaFileSliceReader.h"
#include "platform/Components/UzoPtr.h"

#include <Vantrel/Plugins/VoskStream.h>

namespace Vantrel::Ozm {

/// Reads the coded samples that a compressed-sample provider hands over, from wherever it stands: one sample, copied
/// into one block, a call. Reading ends with the provider's samples or after `limit` collections.
class OzmCompressedSampleProviderSliceReader final : public IMediaFileSliceReader {
public:
    OzmCompressedSampleProviderSliceReader(UzoPtr<IVoskStreamCompressedProvider> provider, std::uint64_t limit);

    MXF::SDK::DataIO::Slice readNextSlice(std::uint64_t track) override;
    bool isReadingFinished(std::uint64_t track) override;

private:
    void moveNextSample();

    UzoPtr<IVoskStreamCompressedProvider> m_provider;
    UzoPtr<IVoskSampleCollection> m_collection;
    UzoPtr<IVoskSegmentedSample> m_sample;
    std::uint64_t m_collectionsRequested = 0;
    const std::uint64_t m_limit;
};

} // namespace Vantrel::Ozm
