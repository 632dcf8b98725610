#pragma once

#include "Core/VantrelObjectHelper.h"
#include "Processors/ProcessorControl.h"
#include "Processors/PullTargetProcessor.h"

#include <memory>
#include <string>

namespace Vantrel {
class InFileEditTargetAsset;
}

namespace Vantrel::Processors::Op1a {

/// The target of an in-file edit: overwrites the stored elements of an existing OP1a file with the chain's essence,
/// from the asset's start position on, one element of each track an iteration. An element keeps its key and its place;
/// one of another size gets a new length field of the same size and fill in the rest of its space. The elements are
/// checked and kept aside while the edit runs, and put in place only once all have passed, so that a refused edit
/// leaves the file as it was; then the asset's edit session writes the header metadata and flushes the file, before
/// the last iteration returns.
///
/// Made on the thread that builds the chain, which must outlive it together with the asset; then driven by one thread.
class MXFInFileEditProcessor final : public PullTargetProcessor, public ProcessorControl, public VantrelObjectHelper {
public:
    /// Checks all that can be checked without the essence, so that a refused edit writes nothing.
    MXFInFileEditProcessor(const MediaSessionInternal& session, std::wstring name, AssetInfo_const_ptr chainOutput,
                           const InFileEditTargetAsset& targetAsset);
    ~MXFInFileEditProcessor() override;

    using PullTargetProcessor::processorControl;
    using PullTargetProcessor::pullInput;
    ProcessorControl& processorControl() override { return *this; }
    PullInput& pullInput() override;

    IMediaAsset_ptr resultingAsset() const override;
    void setMediaAssetCallback(IMediaAssetCallback*) override {}
    bool isHangExternal() const override { return false; }
    /// Once the whole edit is in the file.
    bool hasCommittedItsWork() const override;

    /// False once the edit is complete and in the file.
    bool nextIteration() override;
    /// Before the edit is put in place, it then puts nothing there.
    bool attemptToAbort() override;
    std::uint64_t processedEditUnitsCount() override;

protected:
    void activateConstraints(const ContainerConstraints&) override {}
    bool isConstraintTemplateAllowed(const ContainerConstraintTemplate& constraint) const override;

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Processors::Op1a
