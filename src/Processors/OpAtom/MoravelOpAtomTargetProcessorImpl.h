#pragma once

#include "DataIO/ElementUnitSource.h"
#include "Kiv/DataIO/FolderClaim.h"
#include "Processors/OpAtom/MoravelOpAtomTargetProcessor.h"
#include "Processors/OpAtom/MoravelTrackWriters.h"
#include "platform/AAF/Authoring/Filelist.h"

#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/FileWritingPolicy.h>

#include <atomic>
#include <limits>
#include <map>
#include <mutex>

namespace Vantrel::Processors::OpAtom {

/// The state of the processor. Construction settles the folders; the writer set-up, the alignment to the master
/// track and the closing each have a source of their own.
class MoravelOpAtomTargetProcessor::Impl {
public:
    using TrackWriter_ptr = std::shared_ptr<MoravelTrackWriterBase>;

    Impl(MoravelOpAtomTargetProcessor& owner, AssetInfo_const_ptr targetAssetInfo, const FileBasedAsset& targetAsset);
    /// Finishes the files and writes the AAF, unless nothing was started or all is done; logs what fails.
    ~Impl();

    /// One iteration, with the lock held; false once the target is closed.
    bool doNextIteration();

    // Writer set-up and alignment to the master track
    void initialize();
    DataIO::ElementUnitSource_ptr masterTrackSource() const;
    void initializeMasterTrackWriter();

    // Locators
    std::wstring createMediaFileLocator(const std::wstring& fileName, bool final) const;
    /// Both where the file is made and where it goes when it is finished.
    void registerMediaFile(const std::wstring& fileName) const;
    /// Once the writers have made the folder that the files are made in, where this target found none: it is then no
    /// folder of the host's, and another job that shares the media folder may take it away.
    void markCreatingFolder() const;
    /// After success: the files are kept, and the folder that they were made in goes when nothing else is left in it
    /// and this target or another job made it.
    void keepFinishedFiles() const;
    Core::SharedPtr<FileBasedAsset> createMediaAsset(bool final) const;
    void notifyMediaAssetLocationChanged(bool final) const;

    // Closing and the AAF
    std::vector<std::uint8_t> createAAFBinary() const;
    Kiv::DataIO::BufferHolder serializeAAF() const;
    void checkMetadataInitialized();
    void updateEWCMetadata(bool final);
    /// With `onFailure` the writers' failures are passed over and the inputs are not drained.
    void close(bool onFailure);
    /// Aborted before the files were made or before every track had a unit, or cancelled before every track had one:
    /// there is no clip to keep.
    bool stoppedWithATrackOfNothing() const;
    /// Closes the writers and removes what the job made, as a failed job does.
    void discardAfterStop();

    MoravelOpAtomTargetProcessor& m_owner;
    /// The target's hold of the claim of the AAF's folder, which holds one clip: released once the target is closed.
    /// The job holds the claim too, until the files of a failed run are removed.
    Kiv::DataIO::FolderClaim m_folderClaim;
    mutable std::mutex m_mutex;
    AssetInfo_const_ptr m_targetAssetInfo;
    std::optional<FileWritingPolicy> m_fileWritingPolicy;
    std::wstring m_companyName;
    std::wstring m_productName;
    std::wstring m_productVersion;
    std::wstring m_productUID;
    std::wstring m_aafFilePath;
    std::wstring m_mediaFolder;
    std::wstring m_creatingFolder;
    Core::SharedPtr<FileBasedAsset> m_resultingAsset;
    Core::Event<Kiv::DataIO::BufferHolder> m_initializedEvent;
    Core::Event<Kiv::DataIO::BufferHolder> m_aafWrittenEvent;
    std::map<std::size_t, DataIO::ElementUnitSource_ptr> m_inputTrackSources;
    /// The track whose unit was last given to its writer, which judges it there.
    std::atomic<std::size_t> m_trackWritten = std::numeric_limits<std::size_t>::max();
    std::map<std::size_t, TrackWriter_ptr> m_trackWriters;
    TrackWriter_ptr m_masterTrackWriter;
    bool m_optimizeForReadWhileWrite = false;
    bool m_madeCreatingFolder = false;
    std::atomic<bool> m_initialized = false;
    bool m_metadataInitialized = false;
    std::atomic<bool> m_closed = false;
    std::atomic<bool> m_aborted = false;
    /// The job failed in another part of the chain, so nothing of this target is to be kept.
    std::atomic<bool> m_failedElsewhere = false;
    /// Aborted with nothing to keep, and what was made is removed.
    std::atomic<bool> m_discarded = false;
    std::atomic<std::uint64_t> m_processedEditUnitsCount = 0;
    IMediaAssetCallback* m_mediaAssetCallback = nullptr;
    std::unique_ptr<Moravel14::Zuvo::Generic::Filelist> m_filelist;

    /// The alignment to the master track is worked out from the timecode before it, and remembers what it dropped of
    /// each track, so that a second attempt after an empty unit does not move anything twice.
    std::optional<Moravel14::Zuvo::Generic::TimeCode> m_unalignedStartingTC;
    std::map<std::size_t, std::int64_t> m_discardedUnits;

private:
    void setupTargetFolder(const FileBasedAsset& targetAsset);
    /// Removes the temporary files of the AAF that a job killed as it saved it left, where this job holds the folder's
    /// claim.
    void removeLeftTemporariesOfTheAAF(const std::wstring& aafFolder) const;
    void createTrackWriters(long long ewcMaxDuration);
    void openMediaFiles();
    void alignTracks(std::int64_t leadingUnits);
    std::int64_t assetDurationUnits() const;
    /// Of the edit units written, those of the asset: a cut's pre-charge before its origin and its roll-out after its
    /// end are in the files but not in its progress.
    std::uint64_t unitsOfTheAsset(std::uint64_t written) const;
    void finalizeTrackWriters(bool onFailure, std::int64_t assetDuration, std::int64_t& commonDuration);
    void closeTrackWriters(bool onFailure);
    void drainInputs();
};

} // namespace Vantrel::Processors::OpAtom
