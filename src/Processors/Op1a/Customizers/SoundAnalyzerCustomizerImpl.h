#pragma once

#include "Model/Forward.h"
#include "Processors/Op1a/Customizers/AnalyzerCustomizerImpl.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantrel::Processors::Op1a {

/// Reconciles the descriptor of a written sound track with the input tracks that feed it: what they all agree on is
/// carried over, and the delivery rules are applied.
class SoundAnalyzerCustomizerImpl {
public:
    /// The `customizer` must outlive this object. Without `labels` the descriptor gets no multichannel-audio labels.
    SoundAnalyzerCustomizerImpl(const AnalyzerCustomizerImpl& customizer,
                                std::shared_ptr<const MultiChannelAudioInfo> labels);

    /// In the order of the channels. There must be one before the descriptor is updated.
    void appendTrack(SoundTrackInfo_const_ptr track);

    /// Only the first call warns and adds the labels.
    void updateGenericSoundDescriptor(Structural::GenericSoundEssenceDescriptor& descriptor);

private:
    void updateSoundEssenceCompression(Structural::GenericSoundEssenceDescriptor& descriptor) const;
    void updateAudioRefLevel(Structural::GenericSoundEssenceDescriptor& descriptor) const;
    void updateReferenceValues(Structural::GenericSoundEssenceDescriptor& descriptor) const;
    void updateWAVEEssenceDescriptor(Structural::WAVEAudioEssenceDescriptor& descriptor) const;
    void updateAES3EssenceDescriptor(Structural::AES3AudioEssenceDescriptor& descriptor) const;
    void warn(const std::wstring& message) const;

    const AnalyzerCustomizerImpl& m_customizer;
    std::vector<SoundTrackInfo_const_ptr> m_tracks;
    const std::shared_ptr<const MultiChannelAudioInfo> m_labels;
    bool m_customized = false;
};

} // namespace Vantrel::Processors::Op1a
