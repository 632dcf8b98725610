#pragma once

#include "Model/Forward.h"
#include "platform/AAF/Descriptors/Descriptors.h"

namespace Vantrel::Processors::OpAtom {

/// Copies a picture track's metadata into the descriptor that the media writer has derived from the essence, just
/// before the file's header is written. Where the two disagree on the display rectangle or the colour labels, the
/// track wins and a warning says so. It may run several times on one descriptor; each run leaves the same result.
class PictureMetadataTranslationVisitor final
    : public MXF::SDK::Metadata::Structural::Visitors::DelegateDescriptorVisitor {
public:
    explicit PictureMetadataTranslationVisitor(PictureTrackInfo_const_ptr track) : m_track(std::move(track)) {}

    using MXF::SDK::Metadata::Structural::Visitors::DelegateDescriptorVisitor::visit;
    void visit(MXF::SDK::Metadata::Structural::GenericPictureEssenceDescriptor& descriptor) override;
    void visit(MXF::SDK::Metadata::Structural::CDCIEssenceDescriptor& descriptor) override;
    void visit(MXF::SDK::Metadata::Structural::RGBAEssenceDescriptor& descriptor) override;

private:
    void setDisplayRectangle(MXF::SDK::Metadata::Structural::GenericPictureEssenceDescriptor& descriptor) const;
    void setFramingBoxes(MXF::SDK::Metadata::Structural::GenericPictureEssenceDescriptor& descriptor) const;
    void setColorDescription(MXF::SDK::Metadata::Structural::GenericPictureEssenceDescriptor& descriptor) const;

    PictureTrackInfo_const_ptr m_track;
};

/// The same for a sound track: its reference levels, its Wave figures and its AES3 channel status.
class SoundMetadataTranslationVisitor final
    : public MXF::SDK::Metadata::Structural::Visitors::DelegateDescriptorVisitor {
public:
    explicit SoundMetadataTranslationVisitor(SoundTrackInfo_const_ptr track) : m_track(std::move(track)) {}

    using MXF::SDK::Metadata::Structural::Visitors::DelegateDescriptorVisitor::visit;
    void visit(MXF::SDK::Metadata::Structural::GenericSoundEssenceDescriptor& descriptor) override;
    void visit(MXF::SDK::Metadata::Structural::WAVEAudioEssenceDescriptor& descriptor) override;
    void visit(MXF::SDK::Metadata::Structural::AES3AudioEssenceDescriptor& descriptor) override;

private:
    SoundTrackInfo_const_ptr m_track;
};

} // namespace Vantrel::Processors::OpAtom
