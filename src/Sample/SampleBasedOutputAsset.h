#pragma once

#include "DataIO/ElementUnitSink.h"
#include "Model/Forward.h"

#include <Vantrel/ISampleBasedOutputAsset.h>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

namespace Vantrel::Sample {

/// What the push and the pull output share: the description of the tracks, if there is one yet, and the sink into
/// which the chain writes each track.
///
/// The host maps sinks and takes sources before the job runs or inside the listener's call; the target processor sets
/// the description while the chain is built. The description and the listener may be read from any thread.
class SampleBasedOutputAsset : public virtual ISampleBasedOutputAsset {
public:
    explicit SampleBasedOutputAsset(AssetInfo_const_ptr assetInfo);
    SampleBasedOutputAsset(const unsigned char* mediaAssetDescription, std::size_t size);
    explicit SampleBasedOutputAsset(IMediaAssetDescriptionListener_ptr listener);
    ~SampleBasedOutputAsset() override;

    void setMADUpdatedListener(const IMediaAssetDescriptionListener_ptr& listener) override;
    IMediaAssetDescriptionListener_ptr sinkConfigurationListener() const;

    std::size_t trackCount() const override;
    void trackDescriptorRegXML(std::size_t trackIndex, const unsigned char*& data, std::size_t& size) const override;

    /// May be empty.
    AssetInfo_const_ptr assetInfo() const;
    /// For the target processor, which settles the tracks of an asset without a description.
    void setAssetInfo(AssetInfo_const_ptr assetInfo) const;

    /// Whether the host takes units without essence for gaps; true unless set.
    bool fillersSupported() const { return m_fillersSupported; }
    void setFillersSupported(bool supported) { m_fillersSupported = supported; }

    /// Null for an index without one.
    DataIO::ElementUnitSink_ptr trackSink(std::size_t trackIndex) const;
    std::size_t trackSinkCount() const;

    /// Ends every stream to the host at once, also for a chain thread that waits in one. From any thread.
    virtual void abort() const = 0;
    /// Ends every stream to the host once it has taken what was written. For a job that ended without its target.
    void closeSinks() const;
    /// For the log of a stalled chain.
    virtual void logBufferStates() const = 0;

protected:
    /// Throws `IndexOutOfBounds` beyond a description's tracks and `InvalidElement` for null.
    void setTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr trackSink);
    std::map<std::size_t, DataIO::ElementUnitSink_ptr> trackSinks() const;

private:
    mutable std::mutex m_mutex;
    mutable AssetInfo_const_ptr m_assetInfo;
    IMediaAssetDescriptionListener_ptr m_listener;
    std::map<std::size_t, DataIO::ElementUnitSink_ptr> m_sinks;
    bool m_fillersSupported = true;
};

} // namespace Vantrel::Sample
