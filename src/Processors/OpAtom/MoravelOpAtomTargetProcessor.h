#pragma once

#include "Kiv/DataIO/FolderClaim.h"
#include "Notifications/IAAFCreator.h"
#include "Processors/ProcessorControl.h"
#include "Processors/ProcessorInput.h"
#include "Processors/PullTargetProcessor.h"

#include <memory>

namespace Vantrel::Processors::OpAtom {

/// Writes an OP-Atom target: one OP-Atom file for each track, in the target's media folder, and the AAF that ties
/// them together, in its meta-file folder, named after that folder. An AAF that is there already is never replaced.
///
/// Life cycle: construction settles the folders and the AAF's name; the chain registers a source for every track;
/// the first iteration creates the files; the next ones align the tracks to the picture and then move one edit unit of
/// each track at a time; the last one, or a failure, or the destruction after an abort, finishes the files and writes
/// the AAF. `attemptToAbort`, `serializeAAF`, `processedEditUnitsCount` and `isPreloaded` may be called from any
/// thread; `serializeAAF` waits for a running iteration. The events fire on the processor's thread, which holds the
/// processor's lock: an observer must use the bytes that it is given and not call back.
class MoravelOpAtomTargetProcessor final : public PullTargetProcessor,
                                           public PreloadControl,
                                           public ProcessorControl,
                                           public PullInput,
                                           public VantrelObjectHelper,
                                           public AAF::IAAFCreator {
public:
    /// Throws `IOError` if the AAF exists already, and `OperationNotAllowed` without a `UserProductInfo`.
    MoravelOpAtomTargetProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                 AssetInfo_const_ptr targetAssetInfo, const FileBasedAsset& targetAsset);
    ~MoravelOpAtomTargetProcessor() override;

    /// The AAF that a target of the asset writes. Throws `IOError` where it is there already, as the folder then holds
    /// a clip; a chain asks before it makes anything that writes into the folder.
    static std::wstring newAAFPath(const FileBasedAsset& targetAsset);
    /// The folder of the AAF, by the path that reaches it without a folder made that the path only passes through.
    static std::wstring aafFolderOf(const FileBasedAsset& targetAsset);
    /// Claims the AAF's folder, as `aafFolderOf` gives it, for the job where it is there, and gives a hold of the claim
    /// (none where it is not). Throws `IOError` where another job holds it: a chain asks before it makes anything that
    /// looks into the folder.
    static Kiv::DataIO::FolderClaim claimFolder(const MediaSessionInternal& session, const std::wstring& aafFolder);

    using PullTargetProcessor::processorControl;
    using PullTargetProcessor::pullInput;
    const PreloadControl* preloadControl() const override { return this; }
    ProcessorControl& processorControl() override { return *this; }
    PullInput& pullInput() override { return *this; }

    IMediaAsset_ptr resultingAsset() const override;
    void setMediaAssetCallback(IMediaAssetCallback* callback) override;
    bool isHangExternal() const override { return false; }

    bool nextIteration() override;
    void iterationsEnded() override;
    /// Each track's writer judges the unit that it is given.
    std::optional<std::size_t> inputTrackOfTheFailure() const override;
    bool attemptToAbort() override;
    bool attemptToAbortAfterFailure() override;
    std::uint64_t processedEditUnitsCount() override;

    void refresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr newTrackInfo) override;
    void registerInputTrackSource(std::size_t trackIndex, DataIO::ElementUnitSource_ptr source) override;
    DataIO::ElementUnitSource_ptr inputTrackSource(std::size_t trackIndex) override;
    std::size_t trackCount() const override;
    EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const override;

    bool isPreloaded() const override;
    bool preloadNeedsOutputTargets() const override { return false; }

    /// Empty before the first iteration.
    Kiv::DataIO::BufferHolder serializeAAF() const override;
    /// Only for targets that are read while they are written: once, when every file has its header.
    Core::Event<Kiv::DataIO::BufferHolder>& initializedEvent() override;
    /// When the final AAF has been saved.
    Core::Event<Kiv::DataIO::BufferHolder>& aafWrittenEvent() override;

    class Impl;

protected:
    void activateConstraints(const ContainerConstraints& constraints) override;
    bool isContainerConstraintAllowed(const ContainerConstraint& constraint) const override;
    bool isConstraintTemplateAllowed(const ContainerConstraintTemplate& constraint) const override;

private:
    void checkTrackIndex(std::size_t trackIndex) const;
    /// Under the lock; what fails in it is logged, and the target counts as closed all the same.
    void closeAfterFailure();
    /// Closes the target, unless it is closed, once the job has failed in another part of the chain; false otherwise.
    bool closeAfterFailureElsewhere();

    std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Processors::OpAtom
