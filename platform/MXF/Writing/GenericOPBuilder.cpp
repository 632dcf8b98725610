/*
 * Builds the header metadata of a new file from the preface down and ties a material package to
 * the file package that holds the essence. The constructor makes the preface, its identification
 * and the content storage, which have to exist before a package can be introduced. `link` then
 * gives the material package a track for each stored essence track and remembers the file package.
 * `update` derives the preface's labels and the durations from the remembered packages, so it runs
 * again whenever one is linked.
 */
#include "platform/MXF/Writing/GenericOPBuilder.h"

#include "platform/MXF/Metadata/EssenceContainerLabels.h"
#include "platform/MXF/Types/Factories.h"
#include "platform/MXF/Types/ToolkitVersion.h"
#include "platform/MXF/Writing/PackageBuilding.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace MXF::SDK::OPBuilders {

using namespace Metadata::Structural;
using Types::UniversalLabel;

namespace {

constexpr Types::Version formatVersion{1, 3};
constexpr std::uint32_t objectModelVersion = 1;

Identification& createIdentification(Metadata::PartitionMetadata& metadata, const Application& application,
                                     const Types::TimeStamp& date)
{
    auto& identification = metadata.create<Identification>();
    identification.thisGenerationUID(Types::Factories::UID::generateUUID());
    identification.companyName(application.companyName);
    identification.productName(application.productName);
    identification.productVersion(application.productVersion);
    identification.versionString(application.versionString);
    identification.productUID(application.productUID);
    identification.modifiedDate(date);
    identification.toolkitVersion(Version::toolkitVersion);
    return identification;
}

// Sorts the taken IDs and walks up to the first gap: 1, 2 and 4 give 3, and a package without
// tracks gives 1. Duplicates and an ID of 0 do not move the result.
std::uint32_t lowestFreeTrackID(const GenericPackage& package)
{
    std::vector<std::uint32_t> taken;
    for (const Track* track : package.tracks()) {
        if (const std::optional<std::uint32_t> id = track->trackID())
            taken.push_back(*id);
    }
    std::ranges::sort(taken);
    std::uint32_t id = 1;
    for (const std::uint32_t next : taken) {
        if (next > id)
            break;
        id = std::max(id, next + 1);
    }
    return id;
}

// Converts the origin of the essence to the timecode's edit rate and starts that much earlier.
// With an origin of 10 at 25 units per second and a material start of 01:00:00:00, the new track
// starts at 00:59:59:15 with origin 10. An origin that falls between two timecode units is rounded
// up.
void copyTimecodeTrack(const MaterialPackage& material, SourcePackage& filePackage, const TimelineTrack& essence)
{
    const TimelineTrack* original = getTimecodeTrack(material);
    if (!original || getTimecodeTrack(filePackage))
        return;

    const Templates::Rational32 editRate = *original->editRate();
    const Templates::Rational64 preCharge = Templates::Rational64(essence.origin().value_or(0)) / *essence.editRate();
    const std::int64_t origin = editUnitsCovering(preCharge, editRate);
    Utils::TimeCode start = startTimecode(material);
    start.maintainDayOverflowInFrameCounter(true);

    TimelineTrack& track = appendTimecodeTrack(filePackage, {lowestFreeTrackID(filePackage), editRate}, start - origin);
    // This has to follow the append, which sets every new track's origin to 0.
    track.origin(origin);
    // The append put the track last; it is moved ahead of the essence tracks.
    filePackage.tracks.remove(filePackage.tracks.count() - 1);
    filePackage.tracks.insert(0, track);
}

} // namespace

GenericOPBuilder::GenericOPBuilder(MetaMetadata::Dictionary_ptr dictionary, const Application& application,
                                   const Types::TimeStamp& modificationDate, OperationalPattern pattern)
    : m_metadata(std::move(dictionary)), m_preface(m_metadata.create<Preface>()), m_pattern(pattern)
{
    m_preface.lastModifiedDate(modificationDate);
    m_preface.version(formatVersion);
    m_preface.objectModelVersion(objectModelVersion);
    m_preface.identifications.append(createIdentification(m_metadata, application, modificationDate));

    auto& storage = m_metadata.create<ContentStorage>();
    storage.packages.removeAll();
    // `introducePackage` throws as long as the preface has no content storage.
    m_preface.contentStorage(&storage);
    m_preface.dmSchemes.assign({});
    update();
}

MaterialPackage& GenericOPBuilder::createMaterialPackage(const Utils::TimeCode& start,
                                                         const Templates::Rational32& editRate)
{
    auto& package = m_metadata.create<MaterialPackage>();
    // Comes before the timecode track, because introducing a package empties its track list.
    introducePackage(package);
    if (start.isDefined())
        appendTimecodeTrack(package, {lowestFreeTrackID(package), editRate}, start);
    return package;
}

// Both packages must belong to the same metadata, since `propagateDurations` looks for material
// packages through the owner of the file package.
void GenericOPBuilder::link(MaterialPackage& material, SourcePackage& filePackage)
{
    const std::vector<TimelineTrack*> storedTracks = getAllEssenceTracks(filePackage);
    for (const TimelineTrack* stored : storedTracks) {
        // The ID is looked up anew for each track, so that a timecode track with ID 1 is followed
        // by essence tracks 2, 3 and so on.
        const TimelineTrack& track = appendEssenceTrack(material, {lowestFreeTrackID(material), *stored->editRate()},
                                                        *stored->segment()->dataDefinition());
        // The new clip refers to nothing yet. Its package and track must be set before `update`,
        // which finds the clips to adjust by these references.
        SourceClip& clip = *firstSourceClip(track);
        clip.sourcePackage(filePackage);
        clip.sourceTrack(stored->trackID());
    }
    if (!storedTracks.empty())
        copyTimecodeTrack(material, filePackage, *storedTracks.front());

    m_filePackages.push_back(&filePackage);
    if (m_pattern == OperationalPattern::OPAtom)
        m_preface.primaryPackage(&filePackage);
    update();
}

// Can be repeated after edits to the metadata. `suppressMultipleWrappingsUL` only sets a flag,
// which reaches the preface with the next call.
void GenericOPBuilder::update()
{
    m_preface.operationalPattern(operationalPattern());
    m_preface.essenceContainers.assign(essenceContainers());
    for (const SourcePackage* package : m_filePackages)
        propagateDurations(*package);
}

// Lists each label once, in order of first appearance, with the sub-descriptors' labels ahead of
// the multiple descriptor's own. A package without a file descriptor, or a descriptor without a
// label, adds nothing.
std::vector<UniversalLabel> GenericOPBuilder::essenceContainers() const
{
    std::vector<UniversalLabel> labels;
    const auto add = [&](const FileDescriptor* descriptor) {
        const std::optional<UniversalLabel> label = descriptor ? descriptor->essenceContainer() : std::nullopt;
        if (label && std::find(labels.begin(), labels.end(), *label) == labels.end())
            labels.push_back(*label);
    };

    for (const SourcePackage* package : m_filePackages) {
        if (const auto* multiple = dynamic_cast<const MultipleDescriptor*>(package->descriptor())) {
            for (const FileDescriptor* descriptor : multiple->subDescriptors())
                add(descriptor);
        }
        add(dynamic_cast<const FileDescriptor*>(package->descriptor()));
    }
    if (m_suppressesMultipleWrappings)
        std::erase(labels, GenericContainer::RP224UniversalLabels::multipleMappings);
    return labels;
}

UniversalLabel GenericOPBuilder::operationalPattern() const
{
    if (m_pattern == OperationalPattern::OPAtom)
        return OperationalPatternULs::opAtom;

    constexpr std::size_t qualifierByte = 14;
    constexpr std::uint8_t multiTrack = 0x08;
    UniversalLabel label = OperationalPatternULs::op1a;
    // Clears the multi-track bit only for a single file package with a single essence track.
    // Before the first `link` there is no package, and the label stays as it is in `op1a`.
    if (m_filePackages.size() == 1 && getAllEssenceTracks(*m_filePackages.front()).size() == 1)
        label[qualifierByte] &= ~multiTrack;
    return label;
}

} // namespace MXF::SDK::OPBuilders
