#pragma once

#include "Processors/Op1a/Customizers/AnalyzerCustomizer.h"
#include "Processors/Op1a/Customizers/PictureAnalyzerCustomizerImpl.h"

namespace Vantrel::Processors::Op1a {

/// A picture analyser whose descriptor is reconciled with the target track and the delivery rules.
template <class Analyzer>
class PictureAnalyzerCustomizer : public AnalyzerCustomizer<Analyzer> {
public:
    /// The `arguments` follow the source in the call of the analyser's constructor.
    template <class... Arguments>
    PictureAnalyzerCustomizer(MXF::SDK::DataIO::SliceSource_ptr source, PictureTrackInfo_const_ptr track,
                              const ConstraintFlags& flags, Arguments&&... arguments)
        : AnalyzerCustomizer<Analyzer>(std::move(source), flags, std::forward<Arguments>(arguments)...),
          m_pictureCustomizer(this->customizer(), std::move(track))
    {
    }

    const PictureTrackInfo_const_ptr& pictureTrackInfo() const { return m_pictureCustomizer.pictureTrackInfo(); }

protected:
    void customizeSpecificDescriptor(Structural::FileDescriptor& descriptor) override
    {
        customizePictureDescriptor(dynamic_cast<Structural::GenericPictureEssenceDescriptor&>(descriptor));
    }

    /// The rules of all pictures. A coding with rules of its own overrides it and calls it first.
    virtual void customizePictureDescriptor(Structural::GenericPictureEssenceDescriptor& descriptor)
    {
        m_pictureCustomizer.customizePictureDescriptor(descriptor);
    }

private:
    PictureAnalyzerCustomizerImpl m_pictureCustomizer;
};

} // namespace Vantrel::Processors::Op1a
