/*
 * Applies the picture rules to a descriptor through a rules object built afresh for each call, and
 * remembers only whether an earlier call has succeeded.
 */
#include "Processors/Op1a/Customizers/PictureAnalyzerCustomizerImpl.h"

#include "Processors/Op1a/Customizers/PictureDescriptorRules.h"

namespace Vantrel::Processors::Op1a {

PictureAnalyzerCustomizerImpl::PictureAnalyzerCustomizerImpl(const AnalyzerCustomizerImpl& customizer,
                                                             PictureTrackInfo_const_ptr track)
    : m_customizer(customizer), m_track(std::move(track))
{
}

void PictureAnalyzerCustomizerImpl::customizePictureDescriptor(Structural::GenericPictureEssenceDescriptor& descriptor)
{
    PictureDescriptorRules(m_customizer, *m_track, descriptor, !m_customized).apply();
    // Set only after the rules have run through: if they throw, the next call warns again.
    m_customized = true;
}

} // namespace Vantrel::Processors::Op1a
