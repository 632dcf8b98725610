#pragma once

#include "Sample/SampleBasedOutputAsset.h"

#include <memory>

namespace Vantrel::Sample {

/// An output that the host reads from: behind each track's source a bounded queue, which the chain writes into.
class SampleBasedPullOutputAsset final : public ISampleBasedPullOutputAsset, public SampleBasedOutputAsset {
public:
    explicit SampleBasedPullOutputAsset(AssetInfo_const_ptr assetInfo);
    SampleBasedPullOutputAsset(const unsigned char* mediaAssetDescription, std::size_t size);
    explicit SampleBasedPullOutputAsset(IMediaAssetDescriptionListener_ptr listener);
    ~SampleBasedPullOutputAsset() override;

    DataIO::IQVSource_ptr trackSource(std::size_t trackIndex) override;
    void setMaximumReadAhead(std::size_t unitsCount) override;
    std::size_t maximumReadAhead() const override;

    /// Closes and clears every queue: the host's readers see the end at once, and the chain's writer returns.
    void abort() const override;
    void logBufferStates() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Sample
