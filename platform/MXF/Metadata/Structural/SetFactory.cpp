#include "platform/MXF/Metadata/Structural/SetFactory.h"

#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "platform/MXF/Metadata/Structural/Preface.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"

namespace MXF::SDK::Metadata::Structural {
namespace {

struct TypedClass {
    std::string_view symbol;
    MetadataSet* (*make)(PartitionMetadata&, const Types::UniversalLabel&);
};

template <class Set>
constexpr TypedClass typed{Set::symbol, [](PartitionMetadata& owner, const Types::UniversalLabel& key) -> MetadataSet* {
                               return new Set(owner, key);
                           }};

constexpr TypedClass typedClasses[] = {
    typed<Identification>,
    typed<EssenceContainerData>,
    typed<ContentStorage>,
    typed<Preface>,
    typed<Track>,
    typed<TimelineTrack>,
    typed<EventTrack>,
    typed<StaticTrack>,
    typed<GenericPackage>,
    typed<MaterialPackage>,
    typed<CompositionPackage>,
    typed<SourcePackage>,
    typed<TaggedValue>,
    typed<StructuralComponent>,
    typed<Sequence>,
    typed<SourceClip>,
    typed<TimecodeComponent>,
    typed<Filler>,
    typed<Locator>,
    typed<NetworkLocator>,
    typed<TextLocator>,
    typed<SubDescriptor>,
    typed<GenericDescriptor>,
    typed<FileDescriptor>,
    typed<MultipleDescriptor>,
    typed<GenericDataEssenceDescriptor>,
    typed<ANCPacketsDescriptor>,
    typed<VBIDataDescriptor>,
    typed<PhysicalDescriptor>,
    typed<ImportDescriptor>,
    typed<TapeDescriptor>,
    typed<FilmDescriptor>,
    typed<GenericPictureEssenceDescriptor>,
    typed<CDCIEssenceDescriptor>,
    typed<RGBAEssenceDescriptor>,
    typed<MPEG2VideoDescriptor>,
    typed<AVCSubDescriptor>,
    typed<JPEG2000PictureSubDescriptor>,
    typed<GenericSoundEssenceDescriptor>,
    typed<WAVEAudioEssenceDescriptor>,
    typed<AES3AudioEssenceDescriptor>,
    typed<MPEGAudioDescriptor>,
    typed<MCALabelSubDescriptor>,
    typed<AudioChannelLabelSubDescriptor>,
    typed<SoundfieldGroupLabelSubDescriptor>,
    typed<GroupOfSoundfieldGroupsLabelSubDescriptor>,
};

} // namespace

std::unique_ptr<MetadataSet> makeSet(PartitionMetadata& owner, const Types::UniversalLabel& key)
{
    for (const auto* definition = owner.dictionary().findClass(key); definition; definition = definition->parent) {
        for (const TypedClass& candidate : typedClasses) {
            if (candidate.symbol == definition->symbol)
                return std::unique_ptr<MetadataSet>(candidate.make(owner, key));
        }
    }
    return std::make_unique<MetadataSet>(owner, key);
}

} // namespace MXF::SDK::Metadata::Structural
