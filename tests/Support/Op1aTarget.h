#pragma once

#include "Model/AssetInfo.h"
#include "Processors/Op1a/MXFTargetProcessor.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/JobDefinition.h>

#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class ProcessorHarness;

/// An OP1a file as the library describes it.
Vantrel::AssetInfo_ptr describeOp1a(const std::string& path);

/// Stands in for a chain that rewraps a clip into an OP1a file. Change the members, then write:
///
///     Op1aTarget target({.coding = ClipCoding::VC3, .soundTracks = 2});
///     target.constrain(ContainerTemplate::CLOSED_METADATA);
///     expectPlayableMxf(target.write());
class Op1aTarget {
public:
    using Processor = Vantrel::Processors::Op1a::MXFTargetProcessor;

    /// Starts the library.
    explicit Op1aTarget(const Clip& clip);
    /// Of any OP1a file.
    explicit Op1aTarget(const std::string& source);
    ~Op1aTarget();

    Op1aTarget& constrain(Vantrel::PresetsAndOverrides::ContainerTemplate containerTemplate);
    /// Asks for so many sound tracks.
    Op1aTarget& constrainSound(std::uint32_t tracks, std::uint32_t channelsPerTrack = 1);
    Op1aTarget& constrainFilePackageUID(const MXF::SDK::Types::UMID32& uid);
    void removeTrack(std::size_t index);
    void locate(const std::wstring& pathOrURL);

    /// Makes the processor and sets the constraints.
    template <class Flavour = Processor>
    Processor& create()
    {
        return adopt(std::make_unique<Flavour>(newSession(), L"Target", info, asset));
    }

    /// Drives the processor that `create` made, with all the units queued.
    ProcessorHarness& harness();

    /// All of it; gives the path.
    template <class Flavour = Processor>
    std::string write()
    {
        create<Flavour>();
        return run();
    }

    std::string run();
    std::string path() const { return m_folder.file("target.mxf"); }

    Vantrel::AssetInfo_ptr info;                 ///< Without pre-charge.
    std::vector<std::vector<std::string>> units; ///< Of each track.
    Vantrel::FileBasedAsset asset;               ///< By the product "Host" of "Acme".
    Vantrel::JobDefinition job;
    Vantrel::PresetsAndOverrides::ContainerConstraints constraints;

private:
    const Vantrel::MediaSessionInternal& newSession();
    Processor& adopt(std::unique_ptr<Processor> processor);

    TempDirectory m_folder;
    std::unique_ptr<Vantrel::MediaSessionInternal> m_session;
    std::unique_ptr<Processor> m_processor;
    std::unique_ptr<ProcessorHarness> m_harness;
};

/// A target that takes every container template, Sony's too, as the flavour for XDCAM does.
struct PermissiveOp1aTarget final : Op1aTarget::Processor {
    using MXFTargetProcessor::MXFTargetProcessor;
    bool isConstraintTemplateAllowed(const Vantrel::PresetsAndOverrides::ContainerConstraintTemplate&) const override
    {
        return true;
    }
};

} // namespace TestSupport
