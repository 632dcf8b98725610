#pragma once

#include "PresetsAndOverrides/Parameters.h"
#include "Processors/Processor.h"

#include <Vantrel/IMediaAsset.h>

#include <optional>

namespace Vantrel {
class FileBasedAsset;
}

namespace Vantrel::Processors {

/// Told, on the target's thread, when the files that a target writes or their paths change.
class IMediaAssetCallback {
public:
    virtual ~IMediaAssetCallback() = default;

    virtual void mediaAssetChanged(const FileBasedAsset& asset) = 0;
};

/// The end of a chain: pulls its tracks from queues and writes the target asset.
/// Constraints and device parameters are set while the chain is built, before the input is connected.
class PullTargetProcessor : public ActiveProcessor {
public:
    using ContainerConstraint = PresetsAndOverrides::ContainerConstraint;
    using ContainerConstraints = PresetsAndOverrides::ContainerConstraints;
    using ContainerConstraintTemplate = PresetsAndOverrides::ContainerConstraintTemplate;

    using ActiveProcessor::ActiveProcessor;
    using ActiveProcessor::input;
    using ActiveProcessor::output;

    virtual PullInput& pullInput() = 0;
    const PullInput& pullInput() const { return unconst(this).pullInput(); }

    ProcessorInput* input() final { return &pullInput(); }
    ProcessorOutput* output() final { return nullptr; }

    /// Validates and then activates them. Throws `OperationNotAllowed` for one that the target cannot honour.
    void setConstraints(const ContainerConstraints& constraints);

    /// Throws `OperationNotAllowed` unless the target overrides it.
    virtual void setTargetDeviceParameters(const PresetsAndOverrides::TargetDeviceParameters& parameters);

    /// The callback is not owned; null removes it.
    virtual void setMediaAssetCallback(IMediaAssetCallback* callback) = 0;

    // These are called on the controller's threads while the target writes.

    /// What has been written.
    virtual IMediaAsset_ptr resultingAsset() const = 0;
    /// Whether the target is held up by a consumer outside the library, which is no reason to call the job hung.
    virtual bool isHangExternal() const = 0;
    /// For the log of a stalled chain: a target with queues of its own tells how full they are.
    virtual void logBufferStates() const {}
    /// Whether the target has done all of its work and made it final, as an edit in place does once it has put
    /// itself in place: the run has then completed, whatever stops it after. Other targets leave the verdict to
    /// the ends of their inputs.
    virtual bool hasCommittedItsWork() const { return false; }
    /// Called on the target's thread once it iterates no more, whether its work is done or it was stopped. A target
    /// that keeps files open between iterations may close them here, and must not throw.
    virtual void iterationsEnded() {}
    /// Once the target's thread has failed: the input track whose unit it took last, where it judges each unit before
    /// it takes the next, so that a failure to judge one is of that track. Empty where the target cannot tell.
    virtual std::optional<std::size_t> inputTrackOfTheFailure() const { return std::nullopt; }

protected:
    /// Shapes the output as the constraints ask.
    virtual void activateConstraints(const ContainerConstraints& constraints) = 0;

    /// Checks each constraint, and each pair of templates, with the predicates below.
    virtual void validateConstraints(const ContainerConstraints& constraints) const;

    /// By default only templates are, and only those that `isConstraintTemplateAllowed` accepts.
    virtual bool isContainerConstraintAllowed(const ContainerConstraint& constraint) const;
    virtual bool isConstraintTemplateAllowed(const ContainerConstraintTemplate&) const { return false; }
    virtual bool isConstraintTemplateCombinationAllowed(const ContainerConstraintTemplate& /*earlier*/,
                                                        const ContainerConstraintTemplate& /*later*/) const
    {
        return false;
    }

private:
    void validateAlone(const ContainerConstraint& constraint) const;
    void validatePair(const ContainerConstraint& earlier, const ContainerConstraint& later) const;
};

/// Makes the processor that writes a target.
class IPullTargetProcessorFactory {
public:
    virtual ~IPullTargetProcessorFactory() = default;

    virtual PullTargetProcessor_ptr create(const MediaSessionInternal& session, const std::wstring& name,
                                           const IMediaAsset& targetAsset,
                                           AssetInfo_const_ptr targetAssetInfo) const = 0;
};

} // namespace Vantrel::Processors
