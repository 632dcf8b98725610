// The look-ups by identifier that tie packages, tracks and containers together.

#include "platform/MXF/Metadata/Structural/Packages.h"

#include "platform/MXF/Metadata/Structural/Queries.h"

namespace MXF::SDK::Metadata::Structural {
namespace {

template <class Set, class Value>
Set* firstWith(const std::vector<Set*>& sets, Property<Value> Set::*property, const std::optional<Value>& value)
{
    for (Set* set : sets) {
        if (value && (set->*property)() == value)
            return set;
    }
    return nullptr;
}

GenericPackage* findPackage(const PartitionMetadata& metadata, const std::optional<Types::UMID32>& packageUID)
{
    if (!packageUID || packageUID->isNull())
        return nullptr;
    return firstWith(metadata.sets<GenericPackage>(), &GenericPackage::packageUID, packageUID);
}

} // namespace

GenericPackage* SourceClip::sourcePackage() const
{
    return findPackage(owner(), sourcePackageUID());
}

void SourceClip::sourcePackage(const GenericPackage& package)
{
    sourcePackageUID(package.packageUID());
}

Track* GenericPackage::trackByID(std::uint32_t trackID) const
{
    // One reference at a time: the look-up runs for every track of every package as durations are passed on.
    for (std::size_t index = 0, count = tracks.count(); index < count; ++index) {
        if (Track* track = tracks(index); track && track->trackID() == trackID)
            return track;
    }
    return nullptr;
}

GenericPackage* EssenceContainerData::linkedPackage() const
{
    return findPackage(owner(), linkedPackageUID());
}

GenericPackage* ContentStorage::package(const Types::UMID32& packageUID) const
{
    return firstWith(packages(), &GenericPackage::packageUID, {packageUID});
}

EssenceContainerData* ContentStorage::essenceContainerData(const Types::UMID32& packageUID) const
{
    return firstWith(essenceContainers(), &EssenceContainerData::linkedPackageUID, {packageUID});
}

} // namespace MXF::SDK::Metadata::Structural
