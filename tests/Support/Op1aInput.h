#pragma once

#include "Model/AssetInfo.h"
#include "Op1a/Op1aMediaSession.h"
#include "Processors/Op1a/Reading/MXFSourceProcessor.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "tests/Support/ProcessorHarness.h"

#include <Vantrel/JobDefinition.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

/// A job whose input is an OP1a file, by its path or URL.
Vantrel::JobDefinition op1aJob(const std::string& path,
                               const std::optional<Vantrel::InputMediaCut>& cut = std::nullopt);

/// The texts of the warnings that wait for the host, which are then gone.
std::vector<std::wstring> takeWarnings();

/// An OP1a file with what describes and reads it. Each step is taken when it is first needed.
class Op1aInput {
public:
    /// The essence of one track, element by element.
    using Elements = std::vector<std::string>;

    explicit Op1aInput(const std::string& path, const std::optional<Vantrel::InputMediaCut>& cut = std::nullopt);

    Vantrel::Op1a::Op1aReadingObjectsContainer& container() const { return session.getContainer(); }

    /// The sets of the file's metadata. What is changed in them before `description` counts as read from the file.
    template <class Set>
    Set& set(std::size_t index = 0) const
    {
        return *container().getMetadata().sets<Set>().at(index);
    }

    /// Gives the first sound track a descriptor of another class, with the same properties.
    template <class Descriptor>
    Descriptor& replaceSoundDescriptor() const
    {
        auto& descriptor = container().getMetadata().create<Descriptor>();
        replaceSoundDescriptor(descriptor);
        return descriptor;
    }

    const Vantrel::AssetInfo& description();
    Vantrel::Processors::Op1a::MXFSourceProcessor& processor();
    ProcessorHarness& harness();

    /// What the processor has delivered of each track so far, and once it has run to its end.
    std::vector<Elements> delivered();
    std::vector<Elements> readAll();

    const Vantrel::Op1a::Op1aMediaSession session;

private:
    void replaceSoundDescriptor(MXF::SDK::Metadata::Structural::FileDescriptor& replacement) const;

    Vantrel::AssetInfo_ptr m_description;
    std::optional<Vantrel::Processors::Op1a::MXFSourceProcessor> m_processor;
    std::optional<ProcessorHarness> m_harness;
};

} // namespace TestSupport
