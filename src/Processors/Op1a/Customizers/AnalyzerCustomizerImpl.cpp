/*
 * Picks, out of the descriptor that an analyser proposes, the one that belongs to the analyser's
 * own track. A plain descriptor is handed back as it is, while a multiple one is searched by track
 * link and, failing that, by essence kind. One table of kinds serves both the type test and the
 * wording of the error. The track ID has to be stored before the search, because until then it is
 * 0.
 */
#include "Processors/Op1a/Customizers/AnalyzerCustomizerImpl.h"

#include "Kiv/Assert.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"

namespace Vantrel::Processors::Op1a {

using MXF::SDK::GenericContainer::EssenceAnalyzerType;
using namespace Structural;

namespace {

/// The descriptors that an analyser of one type writes.
struct DescriptorKind {
    EssenceAnalyzerType analyzerType;
    const wchar_t* name;
    bool (*includes)(const FileDescriptor&);
};

// Derived classes match too, so a CDCI descriptor counts as a picture.
template <class Descriptor>
bool isA(const FileDescriptor& descriptor)
{
    return dynamic_cast<const Descriptor*>(&descriptor) != nullptr;
}

constexpr DescriptorKind descriptorKinds[] = {
    {EssenceAnalyzerType::Picture, L"Picture", isA<GenericPictureEssenceDescriptor>},
    {EssenceAnalyzerType::Sound, L"Sound", isA<GenericSoundEssenceDescriptor>},
    {EssenceAnalyzerType::Data, L"Data", isA<GenericDataEssenceDescriptor>},
};

const DescriptorKind& descriptorKindOf(EssenceAnalyzerType analyzerType)
{
    for (const DescriptorKind& kind : descriptorKinds) {
        if (kind.analyzerType == analyzerType)
            return kind;
    }
    KIV_THROW(NotImplemented, L"EssenceAnalyzerType: " << analyzerType << L" is not expected.");
}

} // namespace

FileDescriptor& AnalyzerCustomizerImpl::determineSpecificDescriptor(FileDescriptor& descriptor,
                                                                    EssenceAnalyzerType kind) const
{
    const auto* multiple = dynamic_cast<const MultipleDescriptor*>(&descriptor);
    if (!multiple)
        return descriptor;

    FileDescriptor* descriptorForTrackKind = nullptr;
    // A link to the track wins at once, even over an unlinked candidate met earlier, so the
    // candidate is returned only after the whole list has been seen. For track 2 and the list
    // [unlinked sound, linked to 2], the second one is returned.
    for (FileDescriptor* subDescriptor : multiple->subDescriptors()) {
        if (subDescriptor->linkedTrack() == m_trackID)
            return *subDescriptor;
        // One that is linked to a different track is no candidate, even if its kind fits.
        if (subDescriptor->linkedTrack() || !descriptorKindOf(kind).includes(*subDescriptor))
            continue;
        KIV_ENFORCE(descriptorForTrackKind == nullptr, InvalidState,
                    L"Unexpected state in metadata, where more than one "
                        << descriptorKindOf(kind).name << L" descriptor doesn't link to a specific track ID.");
        descriptorForTrackKind = subDescriptor;
    }
    KIV_ENFORCE(descriptorForTrackKind != nullptr, InvalidState,
                L"Unable to determine the specific descriptor in the MultipleDescriptor for the overloaded Analyzer.");
    return *descriptorForTrackKind;
}

} // namespace Vantrel::Processors::Op1a
