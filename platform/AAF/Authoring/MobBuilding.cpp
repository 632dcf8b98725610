/*
 * Builds the metadata objects that the writers of clips and compositions share: the header,
 * identifications, and slots with their sequences of components. A header must exist before mobs
 * are looked up, as the search goes through its content storage. Segments pass from addSlot to
 * createComponent, which makes a filler or source clip and, if asked to, wraps it in an effect.
 * New objects are created in the metadata that owns the mob or preface they belong to.
 */
#include "platform/AAF/Authoring/MobBuilding.h"

#include "platform/AAF/Types/Exceptions.h"
#include "platform/MXF/Types/Factories.h"

namespace Moravel14::Zuvo::Generic::MobBuilding {
namespace {

using namespace Structural;
namespace Factories = MXF::SDK::Types::Factories;

// Stands in when the client has given no identification of its own.
ProductIdentificationSet ownIdentification()
{
    return {L"Zuvo", L"Moravel", L"1.0", std::nullopt, "9b1f4c62.d07a35e8.4e6b21c9.83f5470d"_ul.bytes()};
}

// Timecode tracks are refused here too; they are made by addTimecodeSlot.
UniversalLabel dataDefinitionOf(Generic::TrackKind kind)
{
    switch (kind) {
    case Generic::TrackKind::Picture: return DataDefinitionULs::picture;
    case Generic::TrackKind::Sound: return DataDefinitionULs::audio;
    case Generic::TrackKind::Data: return DataDefinitionULs::data;
    default: throw Exceptions::OperationNotAllowed(L"A track of essence is a picture, sound or data track.");
    }
}

// Sets only what is particular to a source clip; createComponent adds the data definition and
// duration. The lists of mono slots and channels are written only if they have entries, so a clip
// without them lacks the properties.
StructuralComponent& createClip(PartitionMetadata& metadata, const MediaSegment& segment)
{
    auto& clip = metadata.create<SourceClip>();
    clip.startPosition(segment.sourceStartTime);
    clip.sourcePackageUID(segment.sourceMobID.umid());
    clip.sourceTrack(segment.sourceMobSlotID);
    if (!segment.monoSourceSlotIDs.empty())
        clip.monoSourceTrackIDs.assign(segment.monoSourceSlotIDs);
    if (!segment.channelIDs.empty())
        clip.channelIDs.assign(segment.channelIDs);
    return clip;
}

/// An effect of no particular kind. Each data definition needs an operation of its own.
StructuralComponent& createEffect(const StructuralComponent& input)
{
    // Byte 12, counted from zero, is copied from the input's data definition into the operation's
    // label, so definitions that differ there lead to different operations.
    constexpr std::size_t kindByte = 12;
    UniversalLabel operation = "a41c7e05.6b93d2f8.37d8b6a1.00c24f19"_ul;
    operation[kindByte] = (*input.dataDefinition())[kindByte];

    // The object is created through its dictionary entry in the input's own metadata. The cast is
    // to a reference, so an object of another class would throw instead of giving null.
    auto& effect = dynamic_cast<StructuralComponent&>(
        input.owner().createMetadataSet(dictionary().classNamed("OperationGroup").key));
    // The effect copies both values from its input, which must therefore have them before it is
    // wrapped.
    effect.dataDefinition(input.dataDefinition());
    effect.duration(input.duration());
    effect.setValue(propertyNamed("Operation"), encoded(operation));
    MXF::SDK::Metadata::References<StructuralComponent>(&effect, "InputSegments").append(input);
    return effect;
}

StructuralComponent& createComponent(PartitionMetadata& metadata, const MediaSegment& segment,
                                     const UniversalLabel& dataDefinition)
{
    StructuralComponent& component = segment.isFiller() ? metadata.create<Filler>() : createClip(metadata, segment);
    component.dataDefinition(dataDefinition);
    // Lengths below unknownLength are raised to it, so that a single value stands for unknown.
    // This and the data definition must be set before createEffect reads them.
    component.duration(std::max(segment.length, unknownLength));
    // The caller appends what is returned: with an effect that is the effect, and the clip is
    // reached only through its input segments.
    return segment.isEffectApplied ? createEffect(component) : component;
}

} // namespace

Preface& createHeader(PartitionMetadata& metadata, const std::optional<ProductIdentificationSet>& client)
{
    auto& content = metadata.create<ContentStorage>();
    content.packages.removeAll();

    auto& preface = metadata.create<Preface>();
    // Must precede addIdentification, which copies this date as its own.
    preface.lastModifiedDate(Factories::TimeStamp::getCurrentDate());
    preface.objectModelVersion(1);
    // Links the storage to the preface; holdsMob and the container find packages only by this way.
    preface.contentStorage(&content);
    addIdentification(preface, client.value_or(ownIdentification()));
    return preface;
}

// Each call appends an entry with a fresh generation UID and leaves earlier ones in place, so a
// file can list several products.
void addIdentification(Preface& preface, const ProductIdentificationSet& product)
{
    auto& identification = preface.owner().create<Identification>();
    identification.thisGenerationUID(Factories::UID::generateUUID());
    identification.companyName(product.companyName);
    identification.productName(product.productName);
    identification.productVersion(product.productVersion);
    identification.versionString(product.productVersionString);
    identification.productUID(product.productID);
    identification.modifiedDate(preface.lastModifiedDate());
    preface.identifications.append(identification);
}

// Needs a header with a content storage: neither pointer is checked before it is used.
bool holdsMob(const PartitionMetadata& metadata, const MobID& id)
{
    return findPreface(metadata)->contentStorage()->package(id.umid()) != nullptr;
}

TimelineTrack& addSlot(GenericPackage& mob, const TrackOutline& outline, Generic::TrackKind kind,
                       const std::vector<MediaSegment>& segments)
{
    const UniversalLabel dataDefinition = dataDefinitionOf(kind);
    TimelineTrack& slot = appendEssenceTrack(mob, outline, dataDefinition);
    // The track as appended already holds the one source clip of the outline's duration, so
    // nothing is left to do.
    if (segments.empty())
        return slot;

    Sequence& sequence = *slot.sequence();
    // Takes out that initial clip, which would otherwise play before the given segments.
    sequence.structuralComponents.removeAll();
    std::int64_t total = 0;
    for (const MediaSegment& segment : segments) {
        sequence.structuralComponents.append(createComponent(mob.owner(), segment, dataDefinition));
        // Once a length is unknown the sum stays so: 10, unknown, 20 gives unknown and not 30.
        total = total < 0 || segment.length < 0 ? unknownLength : total + segment.length;
    }
    sequence.duration(total);
    return slot;
}

// From the timecode come only the frames per second, the start position and the drop flag; the
// slot's ID, rate and length are those of the outline.
void addTimecodeSlot(GenericPackage& mob, const TrackOutline& outline, const TimeCode& start)
{
    appendTimecodeTrack(mob, outline, {static_cast<std::uint8_t>(start.GetFPS()), start.Position64(), start.GetDrop()});
}

} // namespace Moravel14::Zuvo::Generic::MobBuilding
