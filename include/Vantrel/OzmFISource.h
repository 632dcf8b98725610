#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/IMediaAssetDescription.h>
#include <Vantrel/IQVSink.h>
#include <Vantrel/MediaSession.h>

#include <cstddef>
#include <cstdint>
#include <memory>

// Clips that a file-import container handler reads are not converted by a chain of the library: the host reads them
// itself, through these. docs/file-import.md shows the whole way, from registering a handler to reading its tracks.

namespace Vantrel {

class JobDefinition;

/// The session of a job whose input is a file-based asset of kind `OZMFI_LINKED_MASTER_CLIP_MEDIA_ASSET`, whose meta
/// file is a clip reference (".ozmfi", as `MetadataExtractor::extractOzmFIVolumeInfo` writes it). It opens nothing
/// until asked. `MetadataExtractor` describes its input.
VANTREL_API MediaSession_ptr createOzmFIMediaSession(const JobDefinition& job);

/// Reads such a clip, narrowed to the job's cut: one access unit of each track an iteration, all tracks in parallel.
///
/// The first `nextIteration` preloads: it checks the description against the handler and reads each track's first
/// access unit, which gives its pre-charge. Register the sinks after it; then call `nextIteration` until it returns
/// false, by which time every sink is closed. A track without a sink is not read. `attemptToAbort` may come from any
/// thread; everything else from one.
class VANTREL_API OzmFISourceProcessor : public Core::PublicAllocation {
public:
    /// `description` is the whole clip's, as `MetadataExtractor::extractBitStreamInformation` gives it without a cut.
    /// The session must be one of `createOzmFIMediaSession` and outlive the reader.
    OzmFISourceProcessor(const wchar_t* name, MediaSession& session, const IMediaAssetDescription& description);
    ~OzmFISourceProcessor();
    OzmFISourceProcessor(const OzmFISourceProcessor&) = delete;
    OzmFISourceProcessor& operator=(const OzmFISourceProcessor&) = delete;

    /// False once finished.
    bool nextIteration();
    /// The next iteration returns false.
    bool attemptToAbort();
    /// Iterations that delivered at least one unit.
    std::uint64_t processedEditUnitsCount() const;

    /// These need the preload.
    std::size_t trackCount() const;
    /// What is delivered: cut, with each track's pre-charge.
    IMediaAssetDescription_ptr outputDescription() const;
    /// Only between the preload and the next iteration.
    void registerOutputTrackSink(std::size_t trackIndex, DataIO::IQVSink_ptr sink);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel
