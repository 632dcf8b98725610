#pragma once

#include "DataIO/ElementUnitSource.h"
#include "Model/Forward.h"

#include <Vantrel/AAFFile.h>
#include <Vantrel/IMediaAsset.h>

#include <cstddef>
#include <vector>

namespace Vantrel::Sample {

/// Describes the master clip of an AAF file object, with the track rules applied.
using AAFFileDescriber = AssetInfo_ptr (*)(IUnknown* aafFile);

/// The library installs the AAF reader as it starts, as this layer must not know it.
void setAAFFileDescriber(AAFFileDescriber describer);

/// An input whose essence comes from one element-unit source a track rather than from a file. The description and
/// the list of sources are settled before the chain starts, so reading them needs no lock.
class SampleBasedInputAsset : public virtual IMediaAsset {
public:
    ~SampleBasedInputAsset() override;

    /// Shared, never null.
    AssetInfo_ptr assetInfo() const { return m_assetInfo; }

    /// Empty until one is installed. Throws `IndexOutOfBounds` at or beyond the track count.
    DataIO::ElementUnitSource_ptr trackSource(std::size_t trackIndex) const;

    /// Ends the input on behalf of a job that is aborted or has ended, from any thread: every source reaches its end
    /// once what is queued has been read, and no host thread stays blocked in a write.
    virtual void close() = 0;

protected:
    /// Sizes the sources to the tracks, keeping those below the new count. Throws `InvalidState` for null.
    void setAssetInfo(AssetInfo_ptr assetInfo);
    /// Replaces the track's source. Throws `IndexOutOfBounds` at or beyond the track count.
    void setTrackSource(std::size_t trackIndex, DataIO::ElementUnitSource_ptr source);

    /// The description of a media-asset-description document, or of an AAF file. Without an AAF reader installed the
    /// second throws `NotImplemented`.
    static AssetInfo_ptr describe(const unsigned char* data, std::size_t size);
    static AssetInfo_ptr describe(IUnknown* aafFile);

private:
    AssetInfo_ptr m_assetInfo;
    std::vector<DataIO::ElementUnitSource_ptr> m_sources;
};

/// An input whose owner installs ready sources, which the chain pulls from directly.
class SampleBasedPullInputAsset final : public SampleBasedInputAsset {
public:
    explicit SampleBasedPullInputAsset(AssetInfo_ptr assetInfo);
    SampleBasedPullInputAsset(const unsigned char* mediaAssetDescription, std::size_t size);
    explicit SampleBasedPullInputAsset(IUnknown* aafFile);

    using SampleBasedInputAsset::setTrackSource;

    /// The sources belong to their owner, who ends them.
    void close() override {}
};

} // namespace Vantrel::Sample
