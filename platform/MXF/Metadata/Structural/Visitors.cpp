/*
 * Finds the actual class of a metadata set that is held by a reference to a parent class, and
 * calls the visitor's operation for it. Both entry points try a list of classes in order and stop
 * at the first match, so the order of each list decides the result.
 */
#include "platform/MXF/Metadata/Structural/Visitors.h"

namespace MXF::SDK::Metadata::Structural {
namespace {

template <class Class, class Visitor, class Set>
bool visitIfA(Visitor& visitor, Set& set)
{
    // The cast must keep the constness of the set. The static type of the result then selects the
    // overload of `visit`.
    auto* match = dynamic_cast<std::conditional_t<std::is_const_v<Set>, const Class, Class>*>(&set);
    if (match)
        visitor.visit(*match);
    return match != nullptr;
}

/// Visits the set as the first of the classes that it belongs to, so derived classes go before their parents.
template <class... Classes, class Visitor, class Set>
bool visitAsFirstOf(Visitor& visitor, Set& set)
{
    return (visitIfA<Classes>(visitor, set) || ...);
}

} // namespace

void SubDescriptor::accept(Visitors::NullMetadataSetVisitor& visitor) const
{
    visitAsFirstOf<AudioChannelLabelSubDescriptor, SoundfieldGroupLabelSubDescriptor,
                   GroupOfSoundfieldGroupsLabelSubDescriptor, AVCSubDescriptor, JPEG2000PictureSubDescriptor>(visitor,
                                                                                                              *this);
}

namespace Visitors {

template <bool isConst>
void BasicDelegateDescriptorVisitor<isConst>::dispatch(Ref<GenericDescriptor> descriptor)
{
    // An AES3 descriptor is also a WAVE and a generic sound descriptor, so it has to be tried
    // before both. `GenericDescriptor` stands last and takes whatever is left.
    visitAsFirstOf<FilmDescriptor, TapeDescriptor, ImportDescriptor, PhysicalDescriptor, VBIDataDescriptor,
                   ANCPacketsDescriptor, GenericDataEssenceDescriptor, MPEGAudioDescriptor, AES3AudioEssenceDescriptor,
                   WAVEAudioEssenceDescriptor, GenericSoundEssenceDescriptor, RGBAEssenceDescriptor,
                   MPEG2VideoDescriptor, CDCIEssenceDescriptor, GenericPictureEssenceDescriptor, MultipleDescriptor,
                   FileDescriptor, GenericDescriptor>(*this, descriptor);
}

template class BasicDelegateDescriptorVisitor<false>;
template class BasicDelegateDescriptorVisitor<true>;

} // namespace Visitors
} // namespace MXF::SDK::Metadata::Structural
