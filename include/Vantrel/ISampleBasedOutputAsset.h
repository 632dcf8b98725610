#pragma once

#include <Vantrel/Export.h>
#include <Vantrel/IMediaAsset.h>
#include <Vantrel/IMediaAssetDescriptionListener.h>
#include <Vantrel/IQVSink.h>
#include <Vantrel/IQVSource.h>

#include <cstddef>

namespace Vantrel {

/// A target whose units go to the host, track by track.
///
/// The tracks are those of the description that the asset was made from, which the job converts to; an asset made
/// with a listener takes the job's own tracks and tells the listener of them. Set the asset up before the job runs,
/// or inside the listener's call.
class VANTREL_API ISampleBasedOutputAsset : public virtual IMediaAsset {
public:
    /// Replaces the listener; empty removes it.
    virtual void setMADUpdatedListener(const IMediaAssetDescriptionListener_ptr& listener) = 0;

    /// 0 while the asset has no description.
    virtual std::size_t trackCount() const = 0;
    /// A track's essence descriptor as RegXML, valid while the description is; both outputs stay as they are for a
    /// track without one. Throws `IndexOutOfBounds` at or beyond the count.
    virtual void trackDescriptorRegXML(std::size_t trackIndex, const unsigned char*& data, std::size_t& size) const = 0;
};

/// The host reads each track from a source on its own thread, until the source's end of stream. The job waits while
/// the host does not read, and ends every source when it is aborted or fails.
class VANTREL_API ISampleBasedPullOutputAsset : public virtual ISampleBasedOutputAsset {
public:
    /// Made on the first call for the track; later calls give the same source. Throws `InvalidState` while there is
    /// no description, and `IndexOutOfBounds` at or beyond the count.
    virtual DataIO::IQVSource_ptr trackSource(std::size_t trackIndex) = 0;
    std::size_t trackSourceCount() const { return trackCount(); }

    /// The edit units that the job may run ahead of the host, 5 unless set. Can be set only before the first source
    /// has been taken, and never to 0.
    virtual void setMaximumReadAhead(std::size_t unitsCount) = 0;
    virtual std::size_t maximumReadAhead() const = 0;
};

/// The job writes each track into a sink of the host, on a thread of the chain, and closes it at the end. A sink
/// that blocks holds the job back.
class VANTREL_API ISampleBasedPushOutputAsset : public virtual ISampleBasedOutputAsset {
public:
    /// One sink for each track. Throws `InvalidElement` for an empty pointer, and `IndexOutOfBounds` at or beyond the
    /// count of a described asset.
    virtual void setTrackSink(std::size_t trackIndex, const DataIO::IQVSink_ptr& sink) = 0;
};

} // namespace Vantrel
