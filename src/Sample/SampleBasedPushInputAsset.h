#pragma once

#include "Sample/SampleBasedInputAsset.h"

#include <Vantrel/ISampleBasedPushInputAsset.h>

#include <memory>

namespace Vantrel::Sample {

/// An input that the host writes into: behind each track's sink a bounded queue, which the chain reads.
class SampleBasedPushInputAsset final : public ISampleBasedPushInputAsset, public SampleBasedInputAsset {
public:
    SampleBasedPushInputAsset(const unsigned char* mediaAssetDescription, std::size_t size);
    explicit SampleBasedPushInputAsset(IUnknown* aafFile);
    ~SampleBasedPushInputAsset() override;

    DataIO::IQVSink_ptr trackSink(std::size_t trackIndex) const override;
    std::size_t trackSinkCount() const override;

    /// Closes every sink. A write that waits for room returns without its unit, which is dropped.
    void close() override;

private:
    void createTrackQueues();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Sample
