/*
 * Provides two visitor bases with which code can act on a metadata set by its actual class. For a
 * sub-descriptor at most one operation runs, and it hands on to no other. For a descriptor,
 * `dispatch` starts at the actual class and the default bodies climb from parent to parent up to
 * `GenericDescriptor`. A subclass overrides the levels that it needs, and work placed at a parent
 * class serves its descendants too.
 */
#pragma once

#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"

namespace MXF::SDK::Metadata::Structural::Visitors {

/// Tells the kinds of sub-descriptor apart; passed to `SubDescriptor::accept`. A kind that is not overridden is
/// ignored.
class NullMetadataSetVisitor {
public:
    virtual ~NullMetadataSetVisitor() = default;

    virtual void visit(const AudioChannelLabelSubDescriptor&) {}
    virtual void visit(const SoundfieldGroupLabelSubDescriptor&) {}
    virtual void visit(const GroupOfSoundfieldGroupsLabelSubDescriptor&) {}
    virtual void visit(const AVCSubDescriptor&) {}
    virtual void visit(const JPEG2000PictureSubDescriptor&) {}
};

/// Visits a descriptor as its own class. Each operation hands on to that of the parent class, so an override that
/// first calls its base runs after the work for all ancestors.
template <bool isConst>
class BasicDelegateDescriptorVisitor {
public:
    // The class cannot be deduced through this alias, so callers of `visitAs` have to name it.
    template <class Descriptor>
    using Ref = std::conditional_t<isConst, const Descriptor&, Descriptor&>;

    virtual ~BasicDelegateDescriptorVisitor() = default;

    /// Calls the operation for the descriptor's most derived class.
    void dispatch(Ref<GenericDescriptor> descriptor);

    virtual void visit(Ref<GenericDescriptor>) {}
    virtual void visit(Ref<FileDescriptor> descriptor) { visitAs<GenericDescriptor>(descriptor); }
    virtual void visit(Ref<MultipleDescriptor> descriptor) { visitAs<FileDescriptor>(descriptor); }
    virtual void visit(Ref<GenericPictureEssenceDescriptor> descriptor) { visitAs<FileDescriptor>(descriptor); }
    virtual void visit(Ref<CDCIEssenceDescriptor> descriptor) { visitAs<GenericPictureEssenceDescriptor>(descriptor); }
    // By default this climbs through CDCI, generic picture, file and generic descriptor. An
    // override that does not call its base ends the climb at its own level.
    virtual void visit(Ref<MPEG2VideoDescriptor> descriptor) { visitAs<CDCIEssenceDescriptor>(descriptor); }
    virtual void visit(Ref<RGBAEssenceDescriptor> descriptor) { visitAs<GenericPictureEssenceDescriptor>(descriptor); }
    virtual void visit(Ref<GenericSoundEssenceDescriptor> descriptor) { visitAs<FileDescriptor>(descriptor); }
    virtual void visit(Ref<WAVEAudioEssenceDescriptor> descriptor)
    {
        visitAs<GenericSoundEssenceDescriptor>(descriptor);
    }
    virtual void visit(Ref<AES3AudioEssenceDescriptor> descriptor) { visitAs<WAVEAudioEssenceDescriptor>(descriptor); }
    virtual void visit(Ref<MPEGAudioDescriptor> descriptor) { visitAs<GenericSoundEssenceDescriptor>(descriptor); }
    virtual void visit(Ref<GenericDataEssenceDescriptor> descriptor) { visitAs<FileDescriptor>(descriptor); }
    virtual void visit(Ref<ANCPacketsDescriptor> descriptor) { visitAs<GenericDataEssenceDescriptor>(descriptor); }
    virtual void visit(Ref<VBIDataDescriptor> descriptor) { visitAs<GenericDataEssenceDescriptor>(descriptor); }
    virtual void visit(Ref<PhysicalDescriptor> descriptor) { visitAs<GenericDescriptor>(descriptor); }
    virtual void visit(Ref<ImportDescriptor> descriptor) { visitAs<PhysicalDescriptor>(descriptor); }
    virtual void visit(Ref<TapeDescriptor> descriptor) { visitAs<PhysicalDescriptor>(descriptor); }
    virtual void visit(Ref<FilmDescriptor> descriptor) { visitAs<PhysicalDescriptor>(descriptor); }

private:
    // Converts the reference to the parent class, so that overload resolution picks the parent's
    // operation. Passing the descriptor on unconverted would select the same operation again and
    // recurse without end. The call is virtual and so reaches a subclass's override for the
    // parent.
    template <class Parent>
    void visitAs(Ref<Parent> descriptor)
    {
        visit(descriptor);
    }
};

// The body of `dispatch` is in the source file, which instantiates both forms for all users.
extern template class BasicDelegateDescriptorVisitor<false>;
extern template class BasicDelegateDescriptorVisitor<true>;

using DelegateDescriptorVisitor = BasicDelegateDescriptorVisitor<false>;
using DelegateConstDescriptorVisitor = BasicDelegateDescriptorVisitor<true>;

} // namespace MXF::SDK::Metadata::Structural::Visitors
