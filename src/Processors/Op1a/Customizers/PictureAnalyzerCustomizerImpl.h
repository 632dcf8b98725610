#pragma once

#include "Model/Forward.h"
#include "Processors/Op1a/Customizers/AnalyzerCustomizerImpl.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"

namespace Vantrel::Processors::Op1a {

/// Turns the picture descriptor that an analyser proposes into the one that the file carries. The target track wins
/// over the bitstream, with a warning; a delivery specification fills in what is missing and refuses what contradicts
/// it.
class PictureAnalyzerCustomizerImpl {
public:
    /// The `customizer` must outlive this object.
    PictureAnalyzerCustomizerImpl(const AnalyzerCustomizerImpl& customizer, PictureTrackInfo_const_ptr track);

    /// Only the first call warns; later ones apply the rules again, to what the analyser has learnt since.
    /// A refusal throws `InvalidFormat` or `InvalidValue` and leaves the descriptor partly changed.
    void customizePictureDescriptor(Structural::GenericPictureEssenceDescriptor& descriptor);

    const PictureTrackInfo_const_ptr& pictureTrackInfo() const { return m_track; }

private:
    const AnalyzerCustomizerImpl& m_customizer;
    const PictureTrackInfo_const_ptr m_track;
    bool m_customized = false;
};

} // namespace Vantrel::Processors::Op1a
