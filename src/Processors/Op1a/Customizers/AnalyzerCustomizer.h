#pragma once

#include "Processors/Op1a/Customizers/AnalyzerCustomizerImpl.h"

#include <utility>

namespace Vantrel::Processors::Op1a {

/// An essence analyser whose descriptor, which tells only what the bitstream carries, is corrected before it is
/// written.
///
/// The correction runs each time the header metadata is written, on the same descriptor, so it must be repeatable.
template <class Analyzer>
class AnalyzerCustomizer : public Analyzer {
public:
    /// The `arguments` follow the source in the call of the analyser's constructor.
    template <class... Arguments>
    AnalyzerCustomizer(MXF::SDK::DataIO::SliceSource_ptr source, const ConstraintFlags& flags, Arguments&&... arguments)
        : Analyzer(std::move(source), std::forward<Arguments>(arguments)...), m_customizer(flags)
    {
    }

    Structural::FileDescriptor* setMetadata(MXF::SDK::Metadata::PartitionMetadata& metadata,
                                            Structural::SourcePackage* package, std::uint32_t trackNumber,
                                            std::uint32_t trackID) override
    {
        m_customizer.storeTrackID(trackID);
        return Analyzer::setMetadata(metadata, package, trackNumber, trackID);
    }

    void customizeDescriptor(Structural::FileDescriptor& descriptor) override
    {
        customizeSpecificDescriptor(m_customizer.determineSpecificDescriptor(descriptor, this->essenceAnalyzerType()));
    }

protected:
    /// Is given the descriptor of the analyser's own track.
    virtual void customizeSpecificDescriptor(Structural::FileDescriptor& descriptor) = 0;

    const AnalyzerCustomizerImpl& customizer() const { return m_customizer; }

private:
    AnalyzerCustomizerImpl m_customizer;
};

} // namespace Vantrel::Processors::Op1a
