/*
 * Follows a material package's track to its essence step by step: the track's source clip names a
 * file package and a track in it, and the package's UID selects the indexer for its essence
 * container. Element readers, the first element, the clip and the delta entry are all obtained
 * through that chain. What is found is kept in mutable members, so even the const methods write
 * shared state, and the answers stay fixed for the helper's lifetime.
 */
#include "Op1a/MXFContainerHelper.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Op1a/EssenceContainerIndexer.h"
#include "Op1a/MXFUtilities/MetadataQueries.h"
#include "platform/MXF/Metadata/Structural/Preface.h"
#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>
#include <utility>

namespace Vantrel::Op1a {

using namespace Structural;

// Shares ownership of the metadata because the package pointers kept here were found through it;
// the reader is only referred to.
MXFContainerHelper::MXFContainerHelper(MXFIO::Reader2& reader, std::shared_ptr<const PartitionMetadata> metadata)
    : m_reader(reader), m_metadata(std::move(metadata))
{
}

// Defined here, where `EssenceContainerIndexer` is complete, as the map of indexers has to delete
// them.
MXFContainerHelper::~MXFContainerHelper() = default;

const Preface& MXFContainerHelper::preface() const
{
    return MXFUtilities::getPreface(*m_metadata);
}

MaterialPackage* MXFContainerHelper::materialPackage() const
{
    // Only a package that was found is remembered; without one, each call looks again.
    if (!m_materialPackage)
        m_materialPackage = MXFUtilities::getMaterialPackage(preface());
    return m_materialPackage;
}

const SourceClip& MXFContainerHelper::querySourceClip(std::uint32_t trackID) const
{
    const MaterialPackage* package = materialPackage();
    // A missing package, an unknown ID and a track that is not a timeline track all give null, and
    // so the same error.
    const auto* track = package ? dynamic_cast<const TimelineTrack*>(package->trackByID(trackID)) : nullptr;
    KIV_ENFORCE(track != nullptr, InvalidElement, L"MaterialPackage has no timeline track with ID " << trackID << L".");
    return MXFUtilities::getMaterialSourceClip(*track);
}

const MXFContainerHelper::MaterialTrackData& MXFContainerHelper::materialTrackData(std::uint32_t trackID) const
{
    // The reference stays valid while other tracks are added, as `std::map` does not move its
    // elements and nothing here erases them.
    if (const auto known = m_materialTracks.find(trackID); known != m_materialTracks.end())
        return known->second;

    const SourceClip& clip = querySourceClip(trackID);
    const ContentStorage* storage = preface().contentStorage();
    auto* package = storage ? dynamic_cast<SourcePackage*>(storage->package(*clip.sourcePackageUID())) : nullptr;
    KIV_ENFORCE(package != nullptr, InvalidElement,
                L"Failed to locate SourcePackage for material track ID: " << trackID << L".");
    const auto* track = dynamic_cast<const TimelineTrack*>(package->trackByID(*clip.sourceTrack()));
    KIV_ENFORCE(track != nullptr, InvalidElement,
                L"Failed to get Source Package's Track linked by the MaterialTrackID: " << trackID << L".");

    // Stored only after both lookups have succeeded, so an ID that fails is looked up, and throws,
    // again next time. A missing start position counts as 0, and so does a missing or negative
    // origin: -2 becomes 0, 3 stays 3.
    const MaterialTrackData data{clip.startPosition().value_or(0), package, *clip.sourceTrack(),
                                 std::max<std::int64_t>(track->origin().value_or(0), 0)};
    return m_materialTracks.emplace(trackID, data).first->second;
}

SourcePackage* MXFContainerHelper::sourcePackage(std::uint32_t trackID) const
{
    return materialTrackData(trackID).sourcePackage;
}

std::int64_t MXFContainerHelper::trackOrigin(std::uint32_t trackID) const
{
    return materialTrackData(trackID).origin;
}

EssenceContainerIndexer* MXFContainerHelper::essenceContainerIndexer(std::uint32_t trackID) const
{
    const auto packageUID = sourcePackage(trackID)->packageUID();
    KIV_ENFORCE(packageUID, InvalidElement, L"SourcePackage PackageUID is null.");
    if (const auto known = m_indexers.find(*packageUID); known != m_indexers.end())
        return known->second.get();

    // The content storage needs no check of its own here: without one, `sourcePackage` above has
    // already thrown.
    const EssenceContainerData* data = preface().contentStorage()->essenceContainerData(*packageUID);
    KIV_ENFORCE(data != nullptr, InvalidElement, L"No EssenceContainerData found for the specified SourcePackageUID.");
    return m_indexers.emplace(*packageUID, std::make_unique<EssenceContainerIndexer>(m_reader, *data))
        .first->second.get();
}

std::unique_ptr<MXFIO::ElementReader> MXFContainerHelper::createElementReader(std::uint32_t trackID,
                                                                              const Rational32& editRate) const
{
    const MaterialTrackData& track = materialTrackData(trackID);
    // The indexer knows the tracks by their IDs in the file package, so the material track's ID is
    // translated first.
    return essenceContainerIndexer(trackID)->createElementReader(track.sourceTrackID, track.startPosition, editRate);
}

std::optional<MXFContainerHelper::FirstElement> MXFContainerHelper::firstElement(std::uint32_t trackID) const
{
    const std::unique_ptr<MXFIO::ElementReader> reader = createElementReader(trackID, 0);
    if (!reader->seek(0)) {
        VANTREL_LOG_WARN(L"Unable to seek to element edit unit zero for the given track. Forced detection of Bounded "
                         L"Edit Unit Size skipped.");
        return std::nullopt;
    }
    const MXFIO::ElementReader::EditUnit unit = reader->read();
    // The value length is that of the whole element, so it tells the size of an edit unit only if
    // the element holds just one. An element of 250 edit units is turned down here.
    if (unit.numberOfEditUnits != 1) {
        VANTREL_LOG_WARN(L"Unable to determine single element edit unit size for the given track. Forced detection of "
                         L"Bounded Edit Unit Size skipped.");
        return std::nullopt;
    }
    return FirstElement{unit.data->keyAbsoluteOffset(), unit.containerEditUnit, reader->duration(),
                        unit.data->length()};
}

std::optional<MXFContainerHelper::Clip> MXFContainerHelper::clipOf(std::uint32_t trackID) const
{
    MXFIO::ContentStorageReader& storage = essenceContainerIndexer(trackID)->contentStorageReader();
    const MXFIO::ContainerTrack* track = storage.track(materialTrackData(trackID).sourceTrackID);
    if (!track || track->duration < 0 || !storage.isClipWrapped(*track))
        return std::nullopt;
    try {
        const std::optional<MXF::SDK::KLV::Packet> clip = storage.firstElementOf(*track);
        // The key and length alone do not suffice: the file must reach to the clip's end, which a
        // truncated one does not.
        if (!clip || !m_reader.holds(clip->endAbsoluteOffset()))
            return std::nullopt;
        // A negative length means that the descriptor states none, and must not be converted as if
        // it were a length. Both lengths are rounded to the same edit rate, so they can be
        // compared.
        const std::int64_t described =
            track->describedDuration < 0 ? -1 : MXFIO::nearestUnits(track->describedDuration, track->editRate);
        return Clip{clip->length(), MXFIO::nearestUnits(track->duration, track->editRate), track->editRate, described};
    } catch (const MXF::SDK::Exceptions::NotEnoughData&) {
        // The file ends before the clip's key and length: reading it says so.
        return std::nullopt;
    }
}

bool MXFContainerHelper::deltaEntryIndex(std::uint32_t trackID, std::uint32_t& index) const
{
    if (const auto known = m_deltaEntryIndices.find(trackID); known != m_deltaEntryIndices.end()) {
        // A remembered miss leaves the caller's value as it is. The index has a meaning only when
        // the result is true.
        index = known->second.value_or(index);
        return known->second.has_value();
    }

    EssenceContainerIndexer& indexer = *essenceContainerIndexer(trackID);
    // Without index segments there is nothing to match, so no element is read. This failure and
    // that of the body offset are not remembered, and the next call tries again.
    const std::optional<FirstElement> element = indexer.indexSegmentsCount() ? firstElement(trackID) : std::nullopt;
    if (!element)
        return false;

    std::uint64_t bodyOffset = 0;
    // The index is searched by offsets within the essence container, not within the file, so the
    // element's position is converted first.
    if (!indexer.essenceContainerBodyOffset(element->fileOffset, bodyOffset)) {
        VANTREL_LOG_WARN(L"Unable to determine EssenceContainer body offset for the first essence element file absolut "
                         L"offset '"
                         << element->fileOffset << L"'.");
        return false;
    }

    index = 0;
    const bool isFound = indexer.deltaEntryIndex(bodyOffset, element->containerEditUnit, index);
    // A miss is stored as an empty value, so that the search and its warning happen once for a
    // track.
    m_deltaEntryIndices[trackID] = isFound ? std::optional(index) : std::nullopt;
    if (!isFound)
        VANTREL_LOG_WARN(L"Unable to determine delta entry index for the first essence element at the file absolut "
                         L"offset '"
                         << element->fileOffset << L"'.");
    return isFound;
}

} // namespace Vantrel::Op1a
