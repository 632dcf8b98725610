#pragma once

#include "platform/AAF/Descriptors/Descriptors.h"

namespace Vantrel {
class DataTrackInfo;
class EssenceTrackInfo;
class PictureTrackInfo;
class SoundTrackInfo;
struct TrackMCAData;
} // namespace Vantrel

/// The visitors with which a descriptor describes a track. Each visit first lets the parent class's visit run, so a
/// descriptor is read from the root class down and a derived class's rule wins over its parent's.
namespace Vantrel::AAF::TrackInfoVisitors {

namespace Descriptors = Moravel14::Zuvo::Generic::Descriptors;

class EssenceTrackInfoVisitor : public Descriptors::Visitors::DelegateConstDescriptorVisitor {
public:
    using Delegate = Descriptors::Visitors::DelegateConstDescriptorVisitor;
    using Delegate::visit;

    explicit EssenceTrackInfoVisitor(EssenceTrackInfo& track) : m_track(track) {}

    void visit(const Descriptors::GenericDescriptor& descriptor) override;
    void visit(const Descriptors::FileDescriptor& descriptor) override;

    /// After all visits.
    virtual void finalize() {}

private:
    EssenceTrackInfo& m_track;
};

class PictureTrackInfoVisitor final : public EssenceTrackInfoVisitor {
public:
    using EssenceTrackInfoVisitor::visit;

    explicit PictureTrackInfoVisitor(PictureTrackInfo& track);

    void visit(const Descriptors::GenericPictureEssenceDescriptor& descriptor) override;
    void visit(const Descriptors::CDCIDescriptor& descriptor) override;
    void visit(const Descriptors::MPEGVideoDescriptor& descriptor) override;
    void visit(const Descriptors::RGBADescriptor& descriptor) override;

    /// Mends the subsampling of some families and tells an undefined JPEG 2000 profile.
    void finalize() override;

private:
    void deducePictureEssenceEncoding(const Descriptors::GenericPictureEssenceDescriptor& descriptor);
    void readAspectRatio(const Descriptors::GenericPictureEssenceDescriptor& descriptor);

    PictureTrackInfo& m_picture;
};

class SoundTrackInfoVisitor final : public EssenceTrackInfoVisitor {
public:
    using EssenceTrackInfoVisitor::visit;

    explicit SoundTrackInfoVisitor(SoundTrackInfo& track);

    void visit(const Descriptors::GenericSoundEssenceDescriptor& descriptor) override;
    void visit(const Descriptors::WaveAudioEssenceDescriptor& descriptor) override;
    void visit(const Descriptors::AES3AudioEssenceDescriptor& descriptor) override;
    void visit(const Descriptors::MPEGAudioDescriptor& descriptor) override;

private:
    SoundTrackInfo& m_sound;
};

class DataTrackInfoVisitor final : public EssenceTrackInfoVisitor {
public:
    using EssenceTrackInfoVisitor::visit;

    explicit DataTrackInfoVisitor(DataTrackInfo& track);

    void visit(const Descriptors::GenericDataEssenceDescriptor& descriptor) override;

private:
    DataTrackInfo& m_data;
};

/// Appends the descriptor's multichannel-audio labels (ST 377-4) and identifies the track's channels by them.
void readMCALabels(const Descriptors::FileDescriptor& descriptor, SoundTrackInfo& track, TrackMCAData& mcaData);

} // namespace Vantrel::AAF::TrackInfoVisitors
