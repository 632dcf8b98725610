#pragma once

#include "Sample/SampleBasedOutputAsset.h"

namespace Vantrel::Sample {

/// An output that writes into the host's own sinks.
class SampleBasedPushOutputAsset final : public ISampleBasedPushOutputAsset, public SampleBasedOutputAsset {
public:
    using SampleBasedOutputAsset::SampleBasedOutputAsset;

    void setTrackSink(std::size_t trackIndex, const DataIO::IQVSink_ptr& sink) override;

    /// Closes every mapped sink.
    void abort() const override { closeSinks(); }
    void logBufferStates() const override {}
};

} // namespace Vantrel::Sample
