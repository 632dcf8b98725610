#pragma once

#include "Processors/Op1a/Customizers/AnalyzerCustomizer.h"
#include "Processors/Op1a/Customizers/SoundAnalyzerCustomizerImpl.h"

namespace Vantrel::Processors::Op1a {

/// A sound analyser whose descriptor is reconciled with the input tracks and the delivery rules.
template <class Analyzer>
class SoundAnalyzerCustomizer : public AnalyzerCustomizer<Analyzer> {
public:
    /// The `labels` may be null. The `arguments` follow the source in the call of the analyser's constructor.
    template <class... Arguments>
    SoundAnalyzerCustomizer(MXF::SDK::DataIO::SliceSource_ptr source, const ConstraintFlags& flags,
                            std::shared_ptr<const MultiChannelAudioInfo> labels, Arguments&&... arguments)
        : AnalyzerCustomizer<Analyzer>(std::move(source), flags, std::forward<Arguments>(arguments)...),
          m_soundCustomizer(this->customizer(), std::move(labels))
    {
    }

    /// To be called for each input track that feeds the written one, before the analysis starts.
    void appendTrack(SoundTrackInfo_const_ptr track) { m_soundCustomizer.appendTrack(std::move(track)); }

protected:
    void customizeSpecificDescriptor(Structural::FileDescriptor& descriptor) override
    {
        m_soundCustomizer.updateGenericSoundDescriptor(
            dynamic_cast<Structural::GenericSoundEssenceDescriptor&>(descriptor));
    }

private:
    SoundAnalyzerCustomizerImpl m_soundCustomizer;
};

} // namespace Vantrel::Processors::Op1a
