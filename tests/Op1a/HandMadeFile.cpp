/*
 * Builds an MXF file in memory from a model's metadata and from elements that the caller adds, and
 * writes it out in one go. A track is named by its position among the material package's essence
 * tracks, and its file package, descriptor and container are found from there through its first
 * source clip. indexEditUnit and addElement collect index entries, bodies and the size of each
 * stream, which write() then lays out as header, body partitions and footer. Changes to a track's
 * container or number must come before its elements, because addElement reads both at once.
 */
#include "tests/Op1a/HandMadeFile.h"

#include "platform/MXF/KLV/Encoding.h"
#include "platform/MXF/Packs/PartitionPack.h"
#include "platform/MXF/Types/Factories.h"
#include "tests/platform/MXF/Reading/FileInMemory.h"

namespace TestSupport {

using namespace MXF::SDK;
using namespace Metadata::Structural;
using Packs::PartitionPack;

HandMadeFile::HandMadeFile(const std::string& model) : m_metadata(FileInMemory(readFile(model)).metadata)
{
    // The single index segment takes its rate and stream IDs from the first track, so it describes
    // that track's container and no other.
    m_index.indexEditRate = *fileTrack(0).editRate();
    m_index.indexSID = *container(0).indexSID();
    m_index.bodySID = *container(0).bodySID();
}

TimelineTrack& HandMadeFile::materialTrack(std::size_t track) const
{
    return *getAllEssenceTracks(*m_metadata->sets<MaterialPackage>().front()).at(track);
}

SourcePackage& HandMadeFile::filePackage(std::size_t track) const
{
    // The cast to a reference throws std::bad_cast if the clip leads to a package that is not a
    // source package.
    return dynamic_cast<SourcePackage&>(*firstSourceClip(materialTrack(track))->sourcePackage());
}

TimelineTrack& HandMadeFile::fileTrack(std::size_t track) const
{
    return dynamic_cast<TimelineTrack&>(
        *filePackage(track).trackByID(*firstSourceClip(materialTrack(track))->sourceTrack()));
}

FileDescriptor& HandMadeFile::descriptor(std::size_t track) const
{
    return *descriptorOf(filePackage(track), fileTrack(track));
}

EssenceContainerData& HandMadeFile::container(std::size_t track) const
{
    // The container is found by the package's UID, so a package and its container data must carry
    // the same one.
    return *findPreface(*m_metadata)->contentStorage()->essenceContainerData(*filePackage(track).packageUID());
}

void HandMadeFile::moveToOwnContainer(std::size_t track)
{
    // The new package gets copies of the track and its descriptor while the material track still
    // leads to the old package. The clip must be pointed at the new package last, since
    // filePackage, fileTrack and descriptor all go through it and would otherwise find the copies.
    auto& package = m_metadata->create<SourcePackage>();
    package.packageUID(Types::Factories::UID::generateBasicUMID());
    package.tracks.append(m_metadata->copyOf(fileTrack(track)));
    package.descriptor(&m_metadata->copyOf(descriptor(track)));
    auto& data = m_metadata->create<EssenceContainerData>();
    data.linkedPackageUID(package.packageUID());
    // The ID follows from the track, so track 1 gets BodySID 11 and two moved tracks do not share
    // one. No IndexSID is set.
    data.bodySID(static_cast<std::uint32_t>(10 + track));

    // The position is searched for because it counts all tracks of the package, while the
    // parameter counts essence tracks; a timecode track in front would shift the one against the
    // other.
    const auto oldTracks = filePackage(track).tracks();
    filePackage(track).tracks.remove(std::find(oldTracks.begin(), oldTracks.end(), &fileTrack(track)) -
                                     oldTracks.begin());
    ContentStorage& storage = *findPreface(*m_metadata)->contentStorage();
    storage.appendPackage(package);
    storage.essenceContainers.append(data);
    firstSourceClip(materialTrack(track))->sourcePackage(package);
    findPreface(*m_metadata)->operationalPattern("060e2b34.04010101.0d010201.01020900"_ul);
}

void HandMadeFile::turnIntoData(std::size_t track, FileDescriptor& dataDescriptor)
{
    // The track's position is used for the sub-descriptors as well, so they must stand in the
    // order of the essence tracks, under a MultipleDescriptor.
    auto& descriptors = dynamic_cast<MultipleDescriptor&>(*filePackage(track).descriptor()).subDescriptors;
    dataDescriptor.linkedTrack(fileTrack(track).trackID());
    dataDescriptor.sampleRate(fileTrack(track).editRate());
    descriptors.remove(track);
    descriptors.insert(track, dataDescriptor);

    // The track goes into the second lowest byte, which keeps the element keys apart: track 1 gets
    // 0x17020101 and track 2 gets 0x17020201.
    fileTrack(track).trackNumber(static_cast<std::uint32_t>(0x17'02'00'01 + (track << 8)));
    for (const TimelineTrack* changed : {&fileTrack(track), &materialTrack(track)}) {
        changed->sequence()->dataDefinition(DataDefinitionULs::data);
        firstSourceClip(*changed)->dataDefinition(DataDefinitionULs::data);
    }
}

void HandMadeFile::indexEditUnit(IndexTables::IndexEntry entry)
{
    // The entry points to the present end of the indexed stream, where the next element will go,
    // whatever offset the caller gave. It must therefore be added before the first element of its
    // edit unit.
    entry.streamOffset = m_streamSizes[m_index.bodySID];
    m_index.indexEntries.push_back(entry);
    ++m_index.indexDuration;
}

void HandMadeFile::addElement(std::size_t track, const std::string& value)
{
    const std::uint32_t bodySID = *container(track).bodySID();
    // A new body starts at the offset that its stream has reached, not at 0. Elements of tracks 0,
    // 1 and 0 in two containers make three bodies, and the third has the size of the first as its
    // bodyOffset.
    if (m_bodies.empty() || m_bodies.back().bodySID != bodySID)
        m_bodies.push_back({bodySID, m_streamSizes[bodySID]});

    KLV::Key key = "060e2b34.01020101.0d010301.00000000"_ul;
    // The track number fills the last four bytes with its highest byte first: 0x17020101 puts 0x17
    // into key[12] and the lowest 0x01 into key[15].
    for (std::size_t i = 0; i < 4; ++i)
        key[15 - i] = static_cast<std::uint8_t>(*fileTrack(track).trackNumber() >> 8 * i);
    Body& body = m_bodies.back();
    KLV::appendKLV(body.essence, key, {reinterpret_cast<const std::uint8_t*>(value.data()), value.size()});
    // Taken from the body, because each element adds its key and length to the stream as well as
    // its value.
    m_streamSizes[bodySID] = body.bodyOffset + body.essence.size();
}

std::string HandMadeFile::write()
{
    std::string file;
    std::uint64_t previous = 0;
    const auto addPartition = [&](PartitionPack pack, PartitionPack::PartitionKind kind,
                                  const std::vector<std::uint8_t>& content) {
        pack.partitionKind = kind;
        pack.status = PartitionPack::Status::ClosedComplete;
        pack.operationalPattern = operationalPattern(*m_metadata);
        pack.thisPartition = file.size();
        // The exchange gives the start of the partition before and keeps this one's for the next.
        // The header, at 0, gets 0.
        pack.previousPartition = std::exchange(previous, file.size());
        for (const std::vector<std::uint8_t>& bytes : {pack.serialize(), content})
            file.append(bytes.begin(), bytes.end());
    };

    PartitionPack header;
    // This count must equal the bytes that serialize() gives below, so the metadata must not
    // change between the two calls.
    header.headerByteCount = m_metadata->serializedSize();
    addPartition(header, PartitionPack::PartitionKind::Header, m_metadata->serialize());
    for (const Body& body : m_bodies) {
        PartitionPack pack;
        pack.bodySID = body.bodySID;
        pack.bodyOffset = body.bodyOffset;
        addPartition(pack, PartitionPack::PartitionKind::Body, body.essence);
    }
    // Without entries the footer holds no segment, and its IndexSID and byte count are then both
    // 0.
    const std::vector<std::uint8_t> index =
        m_index.indexEntries.empty() ? std::vector<std::uint8_t>() : m_index.serialize();
    PartitionPack footer;
    footer.indexSID = index.empty() ? 0 : m_index.indexSID;
    footer.indexByteCount = index.size();
    addPartition(footer, PartitionPack::PartitionKind::Footer, index);

    writeFile(m_folder.file("made.mxf"), file);
    return m_folder.file("made.mxf");
}

} // namespace TestSupport
