/*
 * Turns one track of a file package into a track description. `extractEssenceTrack` finds the
 * stored track, its number and its descriptor; `processEssenceTrack` then picks, by the top byte
 * of the track number, the function that builds the description, and `extractTimes` adds the
 * times. The shared `Context` is read for the preface and the material package, and written with
 * the start time of each track under its material track ID. Metadata that is missing or not
 * supported ends in an exception; only compound data without a descriptor gives null.
 */
#include "Op1a/Extraction/EssenceTrack.h"

#include "Core/TimeUtils.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelperExtension.h"
#include "Model/DataTrackInfo.h"
#include "Model/TrackCast.h"
#include "Op1a/Extraction/PictureTrack.h"
#include "Op1a/Extraction/SoundTrack.h"
#include "Op1a/MXFUtilities/MetadataQueries.h"
#include "Utilities/Media/Labels.h"
#include "platform/MXF/Metadata/Structural/Queries.h"

namespace Vantrel::Op1a::Extraction {

using namespace Structural;
using namespace Utilities::EssenceUtilities::Labels;
using Kiv::Utilities::StringHelper;
using MXF::SDK::GenericContainer::RP224UniversalLabels::essenceContainerInfo;
using MXF::SDK::Types::UniversalLabel;

namespace {

/// The first byte of a track number (ST 379): CP is the content package of D-10, GC the generic container.
enum class ItemType : std::uint8_t {
    CPPicture = 0x05,
    CPSound = 0x06,
    CPData = 0x07,
    GCPicture = 0x15,
    GCSound = 0x16,
    GCData = 0x17,
    GCCompound = 0x18,
};

ItemType itemTypeOf(std::uint32_t trackNumber)
{
    // For example, 0x15010500 gives 0x15, `GCPicture`. A byte without an enumerator is still a
    // valid value of the enum, as its underlying type is fixed; it matches no case in
    // `processEssenceTrack` and ends at the throw after the switch.
    return static_cast<ItemType>(trackNumber >> 24);
}

UniversalLabel containerOf(const FileDescriptor& descriptor)
{
    // Not always the label that the descriptor itself states: where that is the legacy container
    // of AAF, another may stand in its place, which `containerNamedBy` tells apart.
    const std::optional<UniversalLabel> container = essenceContainerOf(descriptor);
    KIV_ENFORCE(container, InvalidFormat, L"No EssenceContainer UL defined in the track FileDescriptor.");
    return *container;
}

EssenceTrackInfo_ptr processGCDataTrackKind(const FileDescriptor& descriptor)
{
    auto track = std::make_shared<DataTrackInfo>();
    const UniversalLabel container = containerOf(descriptor);
    // The descriptor's class must agree with its container label, so `expect` is called for its
    // check alone and its result is dropped. A container of neither kind leaves the encoding
    // family as `DataTrackInfo` sets it.
    if (compareMasked(container, ANC_ESSENCE_CONTAINER_UL, DATA_ESSENCE_CONTAINER_UL_MASK)) {
        expect<ANCPacketsDescriptor>(descriptor, L"ANC Data Descriptor is expected.");
        track->m_dataEssenceEncodingFamily = DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_ANC;
    } else if (compareMasked(container, VBI_ESSENCE_CONTAINER_UL, DATA_ESSENCE_CONTAINER_UL_MASK)) {
        expect<VBIDataDescriptor>(descriptor, L"VBI Data Descriptor is expected.");
        track->m_dataEssenceEncodingFamily = DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_VBI;
    }
    copyIfPresent(track->m_sampleRate, descriptor.sampleRate());
    return track;
}

EssenceTrackInfo_ptr processGCCompoundTrackKind(const Context& context, const FileDescriptor& descriptor)
{
    if (!compareMasked(containerOf(descriptor), DV_ESSENCE_CONTAINER_GENERIC_UL, DV_ESSENCE_CONTAINER_GENERIC_UL_MASK))
        KIV_THROW(NotImplemented, L"Compound Elements other than DV not implemented");
    auto track = std::make_shared<CompoundTrackInfo>();
    // The picture is described from the compound's own descriptor. Its track ID, edit rate and
    // media file come later, when the caller reaches it through `partsOf`.
    track->m_pictureInfo = processDVPicture(context, descriptor);
    return track;
}

EssenceTrackInfo_ptr processEssenceTrack(Context& context, const StoredTrack& stored, std::uint32_t trackNumber,
                                         const FileDescriptor& descriptor)
{
    // Evaluated only in the branches that call it, because `containerOf` throws where there is no
    // label: the content package branches do not ask for one here.
    const auto kind = [&] { return essenceContainerInfo(containerOf(descriptor)).kind; };
    switch (itemTypeOf(trackNumber)) {
    case ItemType::CPPicture: return processMPEGD10Track(context, descriptor);
    case ItemType::CPSound: return processAES3D10Track(context, descriptor);
    case ItemType::CPData:
        KIV_THROW(NotImplemented, L"Data track detected. It is not going to be processed in current implementation.");
    case ItemType::GCPicture: return processGCPictureTrackKind(context, kind(), descriptor, stored);
    case ItemType::GCSound: return processGCSoundTrackKind(context, kind(), descriptor);
    case ItemType::GCData: return processGCDataTrackKind(descriptor);
    case ItemType::GCCompound: return processGCCompoundTrackKind(context, descriptor);
    }
    KIV_THROW(InvalidElement, L"Failed to recognize SourcePackage track with TrackNumber '" << trackNumber << L"'.");
}

std::wstring atSourceTrackOf(std::uint32_t materialTrackID)
{
    // Starts with a space and ends the sentence, so that a message can be put straight in front of
    // it.
    return KIV_TEXT(L" at referenced Source Track in Top Level Source Package for Material TrackID '" << materialTrackID
                                                                                                      << L"'.");
}

/// An atom of sound as the library writes it counts its file package in samples, where its material package counts
/// frames: the reader of atoms takes that, and read as one OP1a file its samples would be taken for frames.
void refuseAtomOfSoundSamples(const Context& context, const EssenceTrackInfo& track, const Rational32& stored,
                              std::uint32_t materialTrackID)
{
    if (track.m_trackType != TrackInfo::ASSETINFO_TRACKTYPE_SOUND ||
        !isOPAtom(context.preface.operationalPattern().value_or(UniversalLabel())))
        return;
    // A material track that is missing, of another class or without an edit rate gives nothing to
    // compare with, and the track is then let through.
    const auto* material = dynamic_cast<const TimelineTrack*>(context.materialPackage.trackByID(materialTrackID));
    const std::optional<Rational32> frames = material ? material->editRate() : std::nullopt;
    // A file package at 48000/1 under a material package at 25/1 is refused; with 25/1 in both,
    // the sound is counted in frames and passes.
    if (frames && *frames != stored) {
        KIV_THROW(InvalidFormat,
                  L"The file is an OP-Atom atom of sound, whose file package counts its sound in samples "
                  L"at "
                      << stored << L" where its material package counts frames at " << *frames << L": "
                      << atomOfSoundIsReadAsAClip);
    }
}

void extractTimes(Context& context, const TimelineTrack& stored, std::uint32_t materialTrackID, EssenceTrackInfo& track)
{
    // These checks guard the dereferences below, and the sequence must be known to exist before
    // its components are counted.
    KIV_ENFORCE(stored.origin(), InvalidFormat, L"Origin is missing" << atSourceTrackOf(materialTrackID));
    KIV_ENFORCE(stored.editRate(), InvalidFormat, L"EditRate is missing" << atSourceTrackOf(materialTrackID));
    KIV_ENFORCE(stored.sequence(), InvalidFormat, L"Sequence is missing" << atSourceTrackOf(materialTrackID));
    KIV_REQUIRE(stored.sequence()->structuralComponentsCount() > 0, InvalidFormat,
                L"Sequence doesn't have any Structural Components" << atSourceTrackOf(materialTrackID));

    const Rational32 editRate = *stored.editRate();
    // Comes before any time is worked out, so that a refused atom leaves no start time in the
    // context.
    refuseAtomOfSoundSamples(context, track, editRate, materialTrackID);
    // A clip that starts at 50 with an edit rate of 25/1 is noted as 2 seconds, and one without a
    // start position as 0. A track without a source clip gets no entry, so a reader of the map
    // must allow for a missing ID.
    if (const SourceClip* clip = firstSourceClip(stored))
        context.materialTrackStartTimes.emplace(
            materialTrackID, Core::convertUnitsToSeconds(clip->startPosition().value_or(0), editRate));
    // The origin is counted in the edit units of the file package's track, so it is converted by
    // that track's rate and not by the material track's.
    track.m_essencePreCharge = Core::convertUnitsToSeconds(*stored.origin(), editRate);
}

} // namespace

std::wstring containerNamedBy(const FileDescriptor& descriptor)
{
    using MXF::SDK::GenericContainer::RP224UniversalLabels::legacyEssenceContainer;
    const UniversalLabel container = containerOf(descriptor);
    // The descriptor's own label is compared, not the resolved one: if it is not the legacy label,
    // nothing was put in its place and the plain wording is enough.
    if (descriptor.essenceContainer() != legacyEssenceContainer)
        return L"container label " + container.toString();
    // The resolved label is still the legacy one, so no replacement was found.
    if (container == legacyEssenceContainer)
        return L"legacy container of AAF that the descriptor names, with no one mapping in the preface in its place";
    // Ends with a comma because the refusal's sentence goes on after it.
    return L"container label " + container.toString() +
           L", which the preface lists in place of the legacy container of AAF that its descriptor names,";
}

std::optional<TrackInfo::TrackType> essenceTrackType(const UniversalLabel& dataDefinition)
{
    // The mask leaves the version out of the comparison, so labels that differ only in it are of
    // the same kind.
    if (compareMasked(dataDefinition, PICTURE_ESSENCE_TRACK_UL, SMPTE_Version_Mask))
        return TrackInfo::ASSETINFO_TRACKTYPE_PICTURE;
    if (compareMasked(dataDefinition, SOUND_ESSENCE_TRACK_UL, SMPTE_Version_Mask))
        return TrackInfo::ASSETINFO_TRACKTYPE_SOUND;
    if (compareMasked(dataDefinition, DATA_ESSENCE_TRACK_UL, SMPTE_Version_Mask))
        return TrackInfo::ASSETINFO_TRACKTYPE_DATA;
    return std::nullopt;
}

std::vector<EssenceTrackInfo*> partsOf(EssenceTrackInfo& track)
{
    std::vector<EssenceTrackInfo*> parts;
    // The pointers are borrowed from the compound track and hold only as long as it keeps its
    // parts.
    if (const auto* compound = dynamic_cast<CompoundTrackInfo*>(&track))
        parts = {compound->m_pictureInfo.get(), compound->m_soundInfo.get()};
    // A compound with a picture but no sound gives one part, so callers need not test for null.
    std::erase(parts, nullptr);
    return parts;
}

EssenceTrackInfo_ptr extractEssenceTrack(Context& context, const UniversalLabel& dataDefinition,
                                         const SourcePackage& package, std::uint32_t trackID,
                                         std::uint32_t materialTrackID)
{
    // A track of another class gives null here just as a missing one does, and both are refused
    // below.
    const auto* stored = dynamic_cast<const TimelineTrack*>(package.trackByID(trackID));
    KIV_REQUIRE(stored != nullptr, InvalidValue,
                L"Failed to locate referenced Timeline Track in Top Level Source Package with Material TrackID '"
                    << materialTrackID << L"'.");
    const std::optional<std::uint32_t> trackNumber = stored->trackNumber();
    KIV_ENFORCE(trackNumber, InvalidElement, L"TrackNumber is missing" << atSourceTrackOf(materialTrackID));

    const MXF::SDK::Types::UMID32 packageUID = *package.packageUID();
    // The cast gives null for a package without a descriptor as well as for a descriptor that
    // describes no file.
    const auto* fileDescriptor = dynamic_cast<const FileDescriptor*>(package.descriptor());
    KIV_ENFORCE(fileDescriptor != nullptr, InvalidElement,
                L"Failed to locate FileDescriptor from the SourcePackage ID: " << StringHelper::toString(packageUID)
                                                                               << L"'.");
    // Two properties decide how a track is read: the data definition selects the descriptor here,
    // and the track number selects the processing later.
    const std::optional<TrackInfo::TrackType> type = essenceTrackType(dataDefinition);
    if (!type)
        KIV_THROW(InvalidLabel,
                  L"Failed to recognize EssenceTrack DataDefinition '" << dataDefinition.toString() << L"'.");

    const FileDescriptor* descriptor = MXFUtilities::queryTrackDescriptor(fileDescriptor, trackID, *type);
    // Only data in a compound element may lack a descriptor. The null tells the caller to leave
    // the track out, while any other track without a descriptor fails at the check below.
    if (!descriptor && type == TrackInfo::ASSETINFO_TRACKTYPE_DATA &&
        itemTypeOf(*trackNumber) == ItemType::GCCompound) {
        VANTREL_LOG_WARN(L"Skipping Compound Data Track with Material Track ID '"
                         << materialTrackID << L"' as SourcePackage doesn't have associated descriptor for it.");
        return nullptr;
    }
    KIV_REQUIRE(descriptor != nullptr, InvalidElement,
                L"Failed to locate track FileDescriptor for the Material TrackID '" << materialTrackID << L"'.");

    // The description has to exist before the times are taken, since `refuseAtomOfSoundSamples`
    // judges by its track type.
    EssenceTrackInfo_ptr track = processEssenceTrack(context, {packageUID, trackID}, *trackNumber, *descriptor);
    extractTimes(context, *stored, materialTrackID, *track);
    return track;
}

} // namespace Vantrel::Op1a::Extraction
