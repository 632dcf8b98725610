#pragma once

#include "Model/Forward.h"
#include "platform/AAF/Descriptors/Descriptors.h"

namespace Vantrel::AAF {

/// Writes a track's metadata, as it stands, into the descriptor that an AAF states for existing media: the rates,
/// rectangles, framing boxes, colour labels and levels, and the sound's figures. Visited once, right after the
/// descriptor is made, from the root class down.
class MetadataTranslationVisitor final : public MXF::SDK::Metadata::Structural::Visitors::DelegateDescriptorVisitor {
public:
    /// The track must outlive the visitor.
    explicit MetadataTranslationVisitor(const EssenceTrackInfo& track) : m_track(track) {}

    using MXF::SDK::Metadata::Structural::Visitors::DelegateDescriptorVisitor::visit;
    void visit(MXF::SDK::Metadata::Structural::FileDescriptor& descriptor) override;
    void visit(MXF::SDK::Metadata::Structural::GenericSoundEssenceDescriptor& descriptor) override;
    void visit(MXF::SDK::Metadata::Structural::WAVEAudioEssenceDescriptor& descriptor) override;
    void visit(MXF::SDK::Metadata::Structural::AES3AudioEssenceDescriptor& descriptor) override;
    void visit(MXF::SDK::Metadata::Structural::MPEGAudioDescriptor& descriptor) override;
    void visit(MXF::SDK::Metadata::Structural::GenericPictureEssenceDescriptor& descriptor) override;
    void visit(MXF::SDK::Metadata::Structural::CDCIEssenceDescriptor& descriptor) override;
    void visit(MXF::SDK::Metadata::Structural::MPEG2VideoDescriptor& descriptor) override;
    void visit(MXF::SDK::Metadata::Structural::RGBAEssenceDescriptor& descriptor) override;

private:
    const EssenceTrackInfo& m_track;
};

/// The sound figures that every visit writes as the track has them, also where the essence gave the descriptor its
/// own; each replaces what the descriptor holds, so a repeated visit leaves the same result.
void translateReferenceLevels(const SoundTrackInfo& sound,
                              MXF::SDK::Metadata::Structural::GenericSoundEssenceDescriptor& descriptor);
void translateWaveData(const SoundTrackInfo& sound,
                       MXF::SDK::Metadata::Structural::WAVEAudioEssenceDescriptor& descriptor);
void translateChannelStatus(const SoundTrackInfo& sound,
                            MXF::SDK::Metadata::Structural::AES3AudioEssenceDescriptor& descriptor);

} // namespace Vantrel::AAF
