/*
 * Corrects package lengths in the metadata just before it is written, from the target duration,
 * pre-charge and container duration gathered so far. Each call works the lengths out afresh, so
 * metadata written later can carry lengths that were unknown earlier. The rate and origin of the
 * file package's only picture track put the values into edit units, and the results go to the
 * tracks of both packages.
 */
#include "Processors/Op1a/Flavours/PredictiveMetadataSerializationListener.h"

#include "Core/TimeUtils.h"
#include "Kiv/Assert.h"
#include "Op1a/MXFUtilities/MetadataQueries.h"
#include "platform/MXF/Metadata/Structural/Components.h"
#include "platform/MXF/Metadata/Structural/Packages.h"
#include "platform/MXF/Metadata/Structural/Preface.h"
#include "platform/MXF/Metadata/Structural/Queries.h"

#include <algorithm>

namespace Vantrel::Processors::Op1a {

namespace {

namespace Structural = MXF::SDK::Metadata::Structural;
namespace MXFUtilities = Vantrel::Op1a::MXFUtilities;

// Throws unless there is just one picture track, because its rate and origin are applied to the
// whole package.
const Structural::TimelineTrack& pictureTrackOf(const Structural::SourcePackage& package)
{
    const std::vector<Structural::TimelineTrack*> tracks = MXFUtilities::getPackagePictureTracks(package);
    KIV_ENFORCE(!tracks.empty(), InvalidFormat, L"Picture Track not found");
    KIV_ENFORCE(tracks.size() == 1, InvalidFormat, L"Multiple picture tracks per Package not implemented");
    KIV_ENFORCE(tracks.front() != nullptr, InvalidFormat, L"Picture Track is not a timeline track");
    return *tracks.front();
}

} // namespace

void PredictiveMetadataSerializationListener::beforeSerialization(std::uint64_t /*position*/,
                                                                  MXF::SDK::Packs::PartitionPack::PartitionKind,
                                                                  MXF::SDK::Metadata::PartitionMetadata& metadata)
{
    Structural::Preface* const preface = Structural::findPreface(metadata);
    KIV_ENFORCE(preface != nullptr, InvalidFormat, L"Preface not found");
    // The flag is only ever set here; if marking is off, the preface keeps the value it has.
    if (m_markRIPPresent)
        preface->isRIPPresent(true);

    Structural::MaterialPackage* const material = MXFUtilities::getMaterialPackage(*preface);
    KIV_ENFORCE(material != nullptr, InvalidFormat, L"Material Package not found");
    Structural::SourcePackage* const source = MXFUtilities::getTopLevelSourcePackage(metadata, *preface);
    KIV_ENFORCE(source != nullptr, InvalidFormat, L"Top Level Source Package not found");
    correctContainerDuration(*material, *source);
}

// The material package plays what follows the pre-charge, at most the target's duration; the file package holds the
// pre-charge in front of its origin.
void PredictiveMetadataSerializationListener::correctContainerDuration(MaterialPackage& material,
                                                                       SourcePackage& source) const
{
    const Rational32 rate = editRate(source);
    const std::int64_t target = Core::convertSecondsToUnits(m_targetDuration, rate);
    const std::int64_t preCharge = Core::convertSecondsToUnits(m_preCharge, rate);
    // A negative duration is treated as not yet known, so the packages keep the lengths they have.
    if (m_containerDuration < 0)
        return;

    const std::int64_t start = origin(source);
    // A container of 112 units with a pre-charge of 12 gives 100. The lower bound matters while
    // the container is shorter than the pre-charge: 5 - 12 becomes 0.
    std::int64_t materialLength = std::max<std::int64_t>(0, m_containerDuration - preCharge);
    // A negative target sets no limit.
    if (target >= 0)
        materialLength = std::min(target, materialLength);
    // The first term is the end of the essence, the second the end of what the material package
    // plays. With the numbers above, an origin of 12 and a target of 50, it is min(112, 62) = 62;
    // without a target both terms are 112.
    const std::int64_t sourceLength = std::min(start - preCharge + m_containerDuration, start + materialLength);

    updatePackageLength(material, materialLength);
    updatePackageLength(source, sourceLength);
}

Rational32 PredictiveMetadataSerializationListener::editRate(const SourcePackage& package)
{
    const std::optional<Rational32> rate = pictureTrackOf(package).editRate();
    KIV_ENFORCE(rate.has_value(), InvalidFormat, L"Picture Track has no edit rate");
    return *rate;
}

std::int64_t PredictiveMetadataSerializationListener::origin(const SourcePackage& package)
{
    // A track without an origin counts as starting at 0.
    return pictureTrackOf(package).origin().value_or(0);
}

// A sequence of several components keeps their lengths: only its own is known to follow the essence.
void PredictiveMetadataSerializationListener::updatePackageLength(GenericPackage& package, std::int64_t length)
{
    for (std::size_t i = 0; i < package.tracksCount(); ++i) {
        Structural::Track* const track = package.track(i);
        Structural::Sequence* const sequence = track ? track->sequence() : nullptr;
        if (!sequence)
            continue;
        sequence->duration(length);
        if (sequence->structuralComponents.count() != 1)
            continue;
        Structural::StructuralComponent* const component = sequence->structuralComponents(0);
        // Other kinds of component keep their duration; a null one fails both casts and is
        // skipped.
        if (dynamic_cast<Structural::SourceClip*>(component) || dynamic_cast<Structural::TimecodeComponent*>(component))
            component->duration(length);
    }
}

} // namespace Vantrel::Processors::Op1a
