#include "platform/AAF/Descriptors/MediaInfo.h"

#include "platform/AAF/Descriptors/JFIFFormats.h"
#include "platform/MXF/Essence/Picture/VC3Compression.h"
#include "platform/MXF/Metadata/EssenceContainerLabels.h"
#include "platform/MXF/Metadata/Structural/Queries.h"

namespace Moravel14::Zuvo::Generic::Descriptors {
namespace {

using MXF::SDK::Types::equalIgnoringVersion;
using Family = MediaInfoComputeVisitor::Family;
using enum MediaInfoComputeVisitor::Family;
using ContainerKind = MXF::SDK::GenericContainer::RP224UniversalLabels::EssenceContainerKind;

struct Classification {
    Family family = Unknown;
    bool isLongGOP = false;
};

struct CodingRow {
    UniversalLabel node;
    std::size_t length;
    Classification classification;
};

constexpr UniversalLabel vc3Node = "060e2b34.04010100.04010202.71000000"_ul;
constexpr std::size_t vc3NodeLength = 13;
constexpr std::uint32_t vc3IDBeforeFirstLabel = 1234;

/// The first row that fits counts.
constexpr CodingRow codings[] = {
    {"060e2b34.04010100.04010201.00000000"_ul, 12, {UncompressedPicture}},
    {"060e2b34.04010100.04010202.01011000"_ul, 15, {D10}},
    {"060e2b34.04010100.04010202.01020100"_ul, 15, {D10}},
    {"060e2b34.04010100.04010202.01320000"_ul, 14, {AVC}},
    {"060e2b34.04010100.04010202.01300000"_ul, 14, {AVC, true}},
    {"060e2b34.04010100.04010202.01310000"_ul, 14, {AVC, true}},
    {"060e2b34.04010100.04010202.02000000"_ul, 13, {DV}},
    {"060e2b34.04010100.04010202.03010000"_ul, 14, {J2K}},
    {"060e2b34.04010100.04010202.03060000"_ul, 14, {ProRes}},
    {"060e2b34.04010100.04010202.03070200"_ul, 15, {QvxUncompressedFixedPoint}},
    {"060e2b34.04010100.04010202.03070000"_ul, 14, {QvxUncompressed}},
    {vc3Node, vc3NodeLength, {QvxHD}},
    {"060e2b34.04010100.0e040201.02010000"_ul, 14, {JFIF}},
    {"060e2b34.04010100.0e040201.02040000"_ul, 14, {QvxHD}}, // private, naming no compression ID
    {"060e2b34.04010100.0e040201.02110000"_ul, 14, {ProRes}},
    {"060e2b34.04010100.0e064102.01000000"_ul, 13, {MPEG2, true}}, // over-cranked
};

struct VCIDRow {
    std::uint32_t first;
    std::uint32_t last;
    Classification classification;
};

constexpr VCIDRow vcids[] = {
    {75, 110, {JFIF}},           {140, 147, {DV}},      {160, 162, {D10}},
    {550, 566, {J2K}},           {1235, 1260, {QvxHD}}, {1270, 1274, {QvxHR}},
    {2400, 2403, {DV}},          {3400, 3439, {AVC}},   {3470, 3492, {H264Proxy, true}},
    {4003, 4105, {MPEG2, true}},
};

struct ContainerRow {
    ContainerKind kind;
    Classification classification;
};

constexpr ContainerRow containers[] = {
    {ContainerKind::AVCByteStream, {AVC, true}},
    {ContainerKind::AVCNALUnits, {AVC, true}},
    {ContainerKind::D10, {D10}},
    {ContainerKind::DV, {DV}},
    {ContainerKind::JPEG2000, {J2K}},
    {ContainerKind::MPEG_ES, {MPEG2, true}},
    {ContainerKind::ProRes, {ProRes}},
    {ContainerKind::QvxUncompressed, {QvxUncompressed}},
    {ContainerKind::Uncompressed, {UncompressedPicture}},
    {ContainerKind::VC3, {QvxHD}},
};

ContainerKind containerKindOf(const FileDescriptor& descriptor)
{
    const UniversalLabel label = essenceContainerOf(descriptor).value_or(UniversalLabel());
    return MXF::SDK::GenericContainer::RP224UniversalLabels::essenceContainerInfo(label).kind;
}

Classification byCoding(const UniversalLabel& coding)
{
    for (const CodingRow& row : codings) {
        if (equalIgnoringVersion(coding, row.node, row.length))
            return row.classification;
    }
    // The MPEG-2 profiles are numbered in byte 13, and byte 14 tells intra-coded from predicted.
    constexpr std::uint8_t lastProfile = 0x0F, intraCoded = 0x02;
    if (equalIgnoringVersion(coding, "060e2b34.04010100.04010202.01000000"_ul, 13) && coding[13] <= lastProfile)
        return coding[14] == intraCoded ? Classification{D10} : Classification{MPEG2, true};
    return {};
}

Classification byVCID(std::uint32_t vcid)
{
    for (const VCIDRow& row : vcids) {
        if (vcid >= row.first && vcid <= row.last)
            return row.classification;
    }
    return {};
}

Classification byContainer(ContainerKind kind)
{
    for (const ContainerRow& row : containers) {
        if (row.kind == kind)
            return row.classification;
    }
    return {};
}

std::uint32_t vc3CompressionID(const UniversalLabel& coding)
{
    const std::uint32_t id = vc3IDBeforeFirstLabel + coding[vc3NodeLength];
    const bool isVC3 = equalIgnoringVersion(coding, vc3Node, vc3NodeLength);
    return isVC3 && MXF::SDK::GenericContainer::VC3::findCompression(id) ? id : 0;
}

Classification classifyPicture(const GenericPictureEssenceDescriptor& picture)
{
    const std::optional<UniversalLabel> coding = picture.pictureEssenceCoding();
    const std::uint32_t vcid = FileDescriptorUtils::computeVCID(picture);
    if (byVCID(vcid).family == H264Proxy)
        return byVCID(vcid);
    if (coding && byVCID(vc3CompressionID(*coding)).family == QvxHR)
        return {QvxHR};

    Classification found = byCoding(coding.value_or(UniversalLabel()));
    if (found.family == Unknown)
        found = byVCID(vcid);
    if (found.family == Unknown)
        found = byContainer(containerKindOf(picture));
    if (found.family == JFIF && vcid == 0)
        found.family = MJPEG;
    // In AAF a picture without a compression has none.
    if (found.family == Unknown && !coding && vcid == 0)
        found.family = UncompressedPicture;
    return found;
}

Family classifySound(const GenericSoundEssenceDescriptor& sound)
{
    constexpr UniversalLabel layer2 = "060e2b34.04010101.04020202.03020500"_ul;
    const std::optional<UniversalLabel> coding = sound.soundEssenceCompression();
    if (coding && equalIgnoringVersion(*coding, layer2))
        return MPEG1Layer2;
    if (dynamic_cast<const MPEGAudioDescriptor*>(&sound))
        return coding ? OtherMPEGAudio : MPEG1Layer2;
    return !coding || dynamic_cast<const WaveAudioEssenceDescriptor*>(&sound) ? PCM : Unknown;
}

Classification classify(const FileDescriptor& descriptor)
{
    if (const auto* picture = dynamic_cast<const GenericPictureEssenceDescriptor*>(&descriptor))
        return classifyPicture(*picture);
    if (const auto* sound = dynamic_cast<const GenericSoundEssenceDescriptor*>(&descriptor))
        return {classifySound(*sound)};
    if (dynamic_cast<const ANCDataEssenceDescriptor*>(&descriptor) || containerKindOf(descriptor) == ContainerKind::ANC)
        return {ANC};
    if (dynamic_cast<const VBIDataEssenceDescriptor*>(&descriptor) || containerKindOf(descriptor) == ContainerKind::VBI)
        return {VBI};
    return {};
}

} // namespace

std::uint32_t FileDescriptorUtils::computeVCID(const FileDescriptor& descriptor)
{
    const auto* picture = dynamic_cast<const GenericPictureEssenceDescriptor*>(&descriptor);
    if (!picture)
        return 0;
    if (const std::uint32_t stored = picture->zuvoVCID().value_or(0))
        return stored;
    const UniversalLabel coding = picture->pictureEssenceCoding().value_or(UniversalLabel());
    for (const JFIFFormat& format : jfifFormats) {
        if (equalIgnoringVersion(coding, format.coding))
            return format.vcid;
    }
    // The compression IDs that code any raster are no VCIDs.
    const std::uint32_t id = vc3CompressionID(coding);
    return byVCID(id).family == QvxHD ? id : 0;
}

MediaInfoComputeVisitor::MediaInfoComputeVisitor(const FileDescriptor& descriptor)
{
    const Classification found = classify(descriptor);
    m_family = found.family;
    m_isLongGOP = found.isLongGOP;
}

} // namespace Moravel14::Zuvo::Generic::Descriptors
