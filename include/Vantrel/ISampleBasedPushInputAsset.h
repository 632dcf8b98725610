#pragma once

#include <Vantrel/Export.h>
#include <Vantrel/IMediaAsset.h>
#include <Vantrel/IQVSink.h>

#include <cstddef>

namespace Vantrel {

/// An input whose units the host writes, one sink a track, each on any thread of its own.
///
/// A write blocks while the track's queue is full. The host closes each sink when its track has no more units, and a
/// write into a sink that the host has closed throws `OperationNotAllowed`, the unit not taken. Once the job is
/// aborted, or has failed, the sinks are closed for it, blocked writes return and later ones are dropped.
/// A track at the picture's edit rate that is closed before the description's duration fails the job with
/// `NotEnoughData` once the target has what there was.
/// A sink stays usable after the asset is gone.
class VANTREL_API ISampleBasedPushInputAsset : public virtual IMediaAsset {
public:
    /// Throws `IndexOutOfBounds` at or beyond the count.
    virtual DataIO::IQVSink_ptr trackSink(std::size_t trackIndex) const = 0;
    /// The tracks of the description that the asset was made from.
    virtual std::size_t trackSinkCount() const = 0;
};

} // namespace Vantrel
