/*
 * Builds the PictureTrackInfo of a stored picture track from its file descriptor, by the kind of
 * essence container. Each kind checks the descriptor's class, finds the encoding from the labels,
 * and passes the descriptor to common code that copies the picture's properties. Corrections that
 * depend on both the encoding and the copied values follow last. For AVC the first edit unit is
 * read as well, and for JPEG 2000 in some cases; in a file that is still growing this waits until
 * the unit has arrived. A descriptor or container that cannot be accepted ends the extraction with
 * an exception, so the caller does not receive a half-filled track.
 */
#include "Op1a/Extraction/PictureTrack.h"

#include "DataIO/QVMemoryBlockFactory.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Log.h"
#include "Op1a/MXFUtilities/RGBADescriptor.h"
#include "Op1a/Op1aReadingObjectsContainer.h"
#include "Utilities/Media/AVCEditUnit.h"
#include "Utilities/Media/EssenceUtilities.h"
#include "Utilities/Media/PictureEssenceCodingMapping.h"
#include "Utilities/Media/QvxUtils.h"
#include "Utilities/Media/ZuvoVCIDUtils.h"
#include "platform/MXF/DataIO/ByteReader.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "platform/MXF/Metadata/Structural/Preface.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Reading/ElementReader.h"
#include "platform/MXF/Reading/Reader2.h"
#include "platform/MXF/Types/Exceptions.h"

#include <thread>

namespace Vantrel::Op1a::Extraction {

using namespace Structural;
using enum PictureTrackInfo::PictureEssenceEncoding;
using MXF::SDK::GenericContainer::RP224UniversalLabels::EssenceContainerKind;
using Mapping = Utilities::Media::PictureEssenceCodingMapping;
using PictureDescriptor = GenericPictureEssenceDescriptor;

namespace {

// These counts are compared with the first picture in tellXAVCFromAVCIntra. Any other count is
// also treated as XAVC at first, but with a warning and a test of the raster.
constexpr std::uint32_t slicesOfAVCIntra = 10;
constexpr std::uint32_t slicesOfXAVCIntra = 8;
// The pause between two attempts to read edit unit 0 of a growing file.
constexpr std::chrono::milliseconds firstPicturePollPeriod{10};

/// From this version of the file format on, the active format description has the layout of ST 2016-1.
constexpr MXF::SDK::Types::Version versionOfNewAFD{1, 3};

// The descriptors' properties

std::uint8_t transformAFDForOldVersions(const Context& context, std::uint8_t afd, const Rational32& aspectRatio)
{
    // A file of version 1.2 has its value converted with the help of the aspect ratio; one of 1.3
    // or later keeps it unchanged.
    return context.preface.version() >= versionOfNewAFD
               ? afd
               : Utilities::EssenceUtilities::normalizeAFDFromOldVersion(afd, aspectRatio);
}

// Properties that the descriptor leaves out keep the value the track already had. The active
// rectangle is assigned directly, so its absence is carried over to the track.
void fillInRectangles(const PictureDescriptor& descriptor, PictureTrackInfo& track)
{
    copyIfPresent(track.m_storedWidth, descriptor.storedWidth());
    copyIfPresent(track.m_storedHeight, descriptor.storedHeight());
    copyIfPresent(track.m_sampledWidth, descriptor.sampledWidth());
    copyIfPresent(track.m_sampledHeight, descriptor.sampledHeight());
    copyIfPresent(track.m_sampledXOffset, descriptor.sampledXOffset());
    copyIfPresent(track.m_sampledYOffset, descriptor.sampledYOffset());
    copyIfPresent(track.m_displayWidth, descriptor.displayWidth());
    copyIfPresent(track.m_displayHeight, descriptor.displayHeight());
    copyIfPresent(track.m_displayXOffset, descriptor.displayXOffset());
    copyIfPresent(track.m_displayYOffset, descriptor.displayYOffset());
    track.m_activeWidth = descriptor.activeWidth();
    track.m_activeHeight = descriptor.activeHeight();
    track.m_activeXOffset = descriptor.activeXOffset();
    track.m_activeYOffset = descriptor.activeYOffset();
    // Comes after all the rectangles are copied, because it checks the track's values and not the
    // descriptor's.
    PictureTrackInfoHandler::requirePossibleStatedValues(track);
}

// The part common to all picture descriptors. The CDCI path calls it by itself, so a caller must
// not run both on one descriptor.
void fillInInfoFromGenericPictureDescriptor(const Context& context, const PictureDescriptor& descriptor,
                                            PictureTrackInfo& track)
{
    copyIfPresent(track.m_sampleRate, descriptor.sampleRate());
    copyIfPresent(track.m_frameLayout, descriptor.frameLayout());
    track.m_signalStandard = descriptor.signalStandard();
    track.m_fieldDominance = descriptor.fieldDominance();
    // Absent offsets count as 0. Equal offsets give 1; a display offset of 1 with no stored offset
    // gives 2.
    track.m_sampledTopness =
        descriptor.storedF2Offset().value_or(0) == descriptor.displayF2Offset().value_or(0) ? 1 : 2;
    fillInRectangles(descriptor, track);

    // Only a checking run insists on the exact number of entries. Otherwise the entries that exist
    // are copied and the rest keep their values.
    KIV_ENFORCE(!context.check || descriptor.videoLineMap.count() == track.m_videoLineMap.size(), InvalidFormat,
                L"Invalid video line map count on GenericPictureEssenceDescriptor.");
    for (std::size_t field = 0; field < track.m_videoLineMap.size(); ++field)
        copyIfPresent(track.m_videoLineMap[field], descriptor.videoLineMap(field));

    // Must precede the active format descriptor, whose conversion for old files reads the display
    // aspect ratio set here.
    if (const auto ratio = descriptor.aspectRatio())
        PictureTrackInfoHandler::setAspectRatio(track, ratio->numerator(), ratio->denominator());
    if (const auto afd = descriptor.activeFormatDescriptor())
        track.m_activeFormatDescriptor = transformAFDForOldVersions(context, *afd, track.m_displayAspectRatio);
    track.m_alternativeCenterCuts = descriptor.alternativeCenterCuts();

    track.m_alphaTransparency = descriptor.alphaTransparency();
    track.m_transferCharacteristic = descriptor.captureGamma();
    track.m_codingEquations = descriptor.codingEquations();
    track.m_colorPrimaries = descriptor.colorPrimaries();
}

// Creates m_compressedData anew, so nothing set there earlier survives; adjustments to the samples
// have to come after this call. It ends with the generic part.
void fillInInfoFromCDCIDescriptor(const Context& context, const CDCIEssenceDescriptor& descriptor,
                                  PictureTrackInfo& track)
{
    CompressedData& samples = track.m_compressedData.emplace();
    // Applies to every CDCI descriptor. fillInfoForVC3ContainerKind replaces it afterwards for the
    // one encoding that differs.
    samples.m_colorModel = COLORMODEL_YUV;
    copyIfPresent(samples.m_componentDepth, descriptor.componentDepth());
    copyIfPresent(samples.m_horizontalSubSampling, descriptor.horizontalSubsampling());
    copyIfPresent(samples.m_verticalSubsampling, descriptor.verticalSubsampling());
    track.m_alphaSampleDepth = descriptor.alphaSampleDepth();

    const CDCIData levels{descriptor.colorSiting(), descriptor.blackRefLevel(), descriptor.whiteRefLevel(),
                          descriptor.colorRange()};
    // Without any levels m_cdciData stays unset, which keeps "not stated" distinct from a set of
    // empty values.
    if (!levels.empty())
        track.m_cdciData = levels;
    fillInInfoFromGenericPictureDescriptor(context, descriptor, track);
}

/// With all that the descriptor's class has to tell.
void fillInInfoFromAnyDescriptor(const Context& context, const PictureDescriptor& descriptor, PictureTrackInfo& track)
{
    // Returns at once because the CDCI path already includes the generic part. An RGBA descriptor
    // adds its own data and then continues to that part, and a descriptor of neither class gets
    // the generic part alone.
    if (const auto* cdci = dynamic_cast<const CDCIEssenceDescriptor*>(&descriptor))
        return fillInInfoFromCDCIDescriptor(context, *cdci, track);
    if (const auto* rgba = dynamic_cast<const RGBAEssenceDescriptor*>(&descriptor))
        MXFUtilities::fillDataFromRGBADescriptor(*rgba, track, context.check);
    fillInInfoFromGenericPictureDescriptor(context, descriptor, track);
}

// The result of expect is not used: the call is there for its check, with the given message for a
// descriptor that is neither CDCI nor RGBA.
void expectCDCIOrRGBA(const PictureDescriptor& descriptor, const wchar_t* message)
{
    if (!dynamic_cast<const CDCIEssenceDescriptor*>(&descriptor))
        expect<RGBAEssenceDescriptor>(descriptor, message);
}

// The encodings

using EncodingLookup = Mapping::Encoding (*)(const Mapping::Label&);

// An absent label and one that the lookup does not know both give UNKNOWN. A caller that must tell
// them apart has to test the label itself, as takeEncoding does.
Mapping::Encoding encodingOf(const PictureDescriptor& descriptor, EncodingLookup lookup)
{
    const auto coding = descriptor.pictureEssenceCoding();
    return coding ? lookup(*coding) : ASSETINFO_PICTUREESSENCEENCODING_UNKNOWN;
}

/// A family whose members only the coding label tells apart, with the messages for what may be wrong.
struct LabelledFamily {
    // Gives UNKNOWN for a label outside the family, which takeEncoding turns into the last of the
    // messages.
    EncodingLookup lookup;
    const wchar_t* wrongDescriptor;
    const wchar_t* missingLabel;
    const wchar_t* unknownLabel;
};

constexpr LabelledFamily vc3Family{
    Mapping::getVC3CompressionID,
    L"GenericPictureEssenceDescriptor missing from suspected VC-3 mxf file.",
    L"Picture Essence Coding UL missing from suspected VC-3 mxf file.",
    L"Picture Essence Coding UL is not recognized as VC-3 essence coding UL.",
};

constexpr LabelledFamily proResFamily{
    Mapping::getProResCompressionID,
    L"Expecting a descriptor inheriting from Generic Picture Essence Descriptor from suspected ProRes mxf file.",
    L"Picture Essence Coding UL missing from suspected ProRes mxf file.",
    L"Picture Essence Coding UL is not recognized as a ProRes essence coding UL.",
};

constexpr LabelledFamily qvxUncompressedFamily{
    Mapping::getQvxUncompressedFormat,
    L"GenericPictureEssenceDescriptor is expected for supported QvxUncompressed mxf file",
    L"Picture Essence Coding UL is expected for supported QvxUncompressed mxf file",
    L"Picture Essence Coding UL is not recognized as a QvxUncompressed essence coding UL.",
};

// Sets the track's encoding and returns the given descriptor under its picture class, ready for
// the common code. The checks run from the class to the presence of the label to its meaning, so
// each failure gets the message that fits.
const PictureDescriptor& takeEncoding(const LabelledFamily& family, const FileDescriptor& given,
                                      PictureTrackInfo& track)
{
    const auto& descriptor = expect<PictureDescriptor>(given, family.wrongDescriptor);
    KIV_ENFORCE(descriptor.pictureEssenceCoding(), InvalidFormat, family.missingLabel);
    track.m_pictureEssenceEncoding = encodingOf(descriptor, family.lookup);
    KIV_ENFORCE(track.m_pictureEssenceEncoding != ASSETINFO_PICTUREESSENCEENCODING_UNKNOWN, InvalidFormat,
                family.unknownLabel);
    return descriptor;
}

void fillInfoForVC3ContainerKind(const Context& context, const FileDescriptor& descriptor, PictureTrackInfo& track)
{
    // The arguments are evaluated first, so the encoding is known and accepted before any property
    // is copied.
    fillInInfoFromAnyDescriptor(context, takeEncoding(vc3Family, descriptor, track), track);
    const bool isCDCI = dynamic_cast<const CDCIEssenceDescriptor*>(&descriptor);
    // The CDCI path has just created m_compressedData, which is why it can be dereferenced here.
    // It also set the colour model to YUV, so this correction cannot be made earlier.
    if (isCDCI && track.m_pictureEssenceEncoding == ASSETINFO_PICTUREESSENCEENCODING_VC3_1256)
        track.m_compressedData->m_colorModel = COLORMODEL_RGB;

    // Both tests look at the filled track, and the sub-sampling they correct would be overwritten
    // by the descriptor's if this came first.
    if (PictureTrackInfoHandler::isQvxHD(track))
        Utilities::updateQvxHDChromaSubSampling(track);
    else if (PictureTrackInfoHandler::isQvxHR(track))
        Utilities::updateQvxHRChromaSubSampling(track);
}

void fillInfoForProResContainerKind(const Context& context, const FileDescriptor& given, PictureTrackInfo& track)
{
    const PictureDescriptor& descriptor = takeEncoding(proResFamily, given, track);
    // Stricter than VC-3, which accepts any picture descriptor: here a descriptor of another class
    // is refused before its properties are copied.
    expectCDCIOrRGBA(
        descriptor,
        L"Expecting either CDCI or RGBA Essence Descriptor from suspected ProRes mxf file but none was found.");
    fillInInfoFromAnyDescriptor(context, descriptor, track);
}

void fillInfoForQvxUncompressedContainerKind(const Context& context, const FileDescriptor& descriptor,
                                             PictureTrackInfo& track)
{
    fillInInfoFromAnyDescriptor(context, takeEncoding(qvxUncompressedFamily, descriptor, track), track);
}

/// The generic uncompressed mapping is described, with the sampling that its CDCI or RGBA descriptor gives, but its
/// pictures are not read: no pixel format is taken from the descriptor, and a job that takes the track is refused
/// (`PictureTrackInfoHandler::isUncompressedOfNoPixelFormat`). The file's other tracks still feed jobs.
void fillInfoForUncompressedContainerKind(const Context& context, const FileDescriptor& given, PictureTrackInfo& track)
{
    const auto& descriptor = expect<PictureDescriptor>(
        given, L"Expecting a GenericPictureEssenceDescriptor as the descriptor for a uncompressed video track");
    // Set without consulting the coding label, as the container kind alone decides it.
    track.m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_UNCOMPRESSED;
    fillInInfoFromAnyDescriptor(context, descriptor, track);
    // The mapping asks for one of the two; without either the samples could not even be described.
    KIV_ENFORCE(track.m_compressedData.has_value(), NotImplemented,
                L"The picture track holds uncompressed pictures of the generic mapping (SMPTE ST 384), which are not "
                L"read, and its descriptor is neither a CDCI nor an RGBA descriptor, so it cannot be described.");
}

void fillInfoForDVContainerKind(const Context& context, const FileDescriptor& given, PictureTrackInfo& track)
{
    const auto& descriptor =
        expect<CDCIEssenceDescriptor>(given, L"CDCI Descriptor missing from suspected DV-DIF mxf file");
    // The coding label is tried first. If it is absent or not a DV label, the label of the essence
    // container decides, with an empty label standing in when there is none.
    track.m_pictureEssenceEncoding = encodingOf(descriptor, Mapping::getDVCompressionID);
    if (track.m_pictureEssenceEncoding == ASSETINFO_PICTUREESSENCEENCODING_UNKNOWN)
        track.m_pictureEssenceEncoding =
            Mapping::getDVEssenceContainerCompressionID(essenceContainerOf(descriptor).value_or(Mapping::Label()));
    fillInInfoFromCDCIDescriptor(context, descriptor, track);
}

void fillInfoForMPEGContainerKind(const Context& context, const FileDescriptor& given, PictureTrackInfo& track)
{
    const auto& descriptor =
        expect<MPEG2VideoDescriptor>(given, L"GenericPictureEssenceDescriptor missing from suspected MPEG mxf file.");
    track.m_pictureEssenceEncoding = encodingOf(descriptor, Mapping::getMPEGEssenceEncoding);
    // An unknown coding is not refused here, unlike in the labelled families. The track is still
    // described and keeps the label that could not be interpreted; if the descriptor has none,
    // that field is empty too.
    if (track.m_pictureEssenceEncoding == ASSETINFO_PICTUREESSENCEENCODING_UNKNOWN)
        track.m_unreadCoding = descriptor.pictureEssenceCoding();
    fillInInfoFromCDCIDescriptor(context, descriptor, track);
    // Read from the MPEG descriptor itself, since the CDCI path does not copy a bit rate.
    copyIfPresent(track.m_videoBitRate, descriptor.bitRate());
}

// Does not fail over the label: one that is unknown or absent leads to the undefined profile, with
// a warning that says which of the two it was.
Mapping::Encoding j2kEncodingOf(const PictureDescriptor& descriptor)
{
    const Mapping::Encoding encoding = encodingOf(descriptor, Mapping::getJ2KCompressionID);
    if (encoding != ASSETINFO_PICTUREESSENCEENCODING_UNKNOWN)
        return encoding;
    if (const auto coding = descriptor.pictureEssenceCoding())
        VANTREL_LOG_WARN(L"Unrecognized or inexistent Picture Essence Coding of "
                         << coding->toString()
                         << L" within a J2K essence container. Defaulting to J2K Undefined Profile.");
    else
        VANTREL_LOG_WARN(
            L"Descriptor for J2K Essence Container does not carry the PictureEssenceCoding value, defaulting "
            L"to J2K Undefined Profile.");
    return ASSETINFO_PICTUREESSENCEENCODING_J2K_UNDEFINED;
}

// The part of AVC that needs no essence. The encoding may come out as UNKNOWN here without being
// refused.
void processAVCFamilyDescriptor(const Context& context, const FileDescriptor& given, PictureTrackInfo& track)
{
    const auto& descriptor =
        expect<CDCIEssenceDescriptor>(given, L"CDCI Descriptor is expected for supported AVC MXF file");
    track.m_pictureEssenceEncoding = encodingOf(descriptor, Mapping::getAVCCompressionID);
    fillInInfoFromCDCIDescriptor(context, descriptor, track);
    // Rates in AVC sub-descriptors are copied later and so replace this one. If several
    // sub-descriptors state a rate, the last counts; one that states none changes nothing.
    if (const auto* mpeg = dynamic_cast<const MPEG2VideoDescriptor*>(&descriptor))
        copyIfPresent(track.m_videoBitRate, mpeg->bitRate());
    for (const AVCSubDescriptor* avc : descriptor.linkedSubDescriptors.ofClass<AVCSubDescriptor>()) {
        copyIfPresent(track.m_videoBitRate, avc->avcAverageBitrate());
        copyIfPresent(track.m_maxBitRate, avc->avcMaximumBitrate());
    }
}

/// False if edit unit 0 has yet to be written.
bool tryToRead(MXFIO::ElementReader& reader, bool isGrowing, MXFIO::ElementReader::EditUnit& unit)
{
    // In a file that is complete, a missing edit unit is an error and throws. In a growing one it
    // means that the caller should try again.
    if (!reader.seek(0)) {
        if (!isGrowing)
            KIV_THROW(InvalidState, L"Failed to seek to EditUnit '0' on non-growing source.");
        return false;
    }
    // The seek needs only the first element of the edit unit, which need not be the picture.
    try {
        unit = reader.read();
        return true;
    } catch (const MXF::SDK::Exceptions::NotEnoughData&) {
        // A growing file may hold the start of the edit unit but not yet all of it, which is
        // reported like a unit that has not begun.
        if (!isGrowing)
            throw;
        return false;
    }
}

// Returns the bytes of edit unit 0 and blocks while a growing source has not delivered it. A
// source that closes too early ends the wait with an exception.
MXF::SDK::DataIO::Slice readFirstPicture(Op1aReadingObjectsContainer& container, const StoredTrack& stored)
{
    const auto reader = container.elementReader(stored.packageUID, stored.trackID, 0);
    // Null for a source of another kind, which then counts as complete: the first failed attempt
    // throws and there is no waiting.
    const auto* streaming =
        dynamic_cast<const MXF::SDK::DataIO::StreamingDataSource*>(&container.getReader2().source());
    MXFIO::ElementReader::EditUnit unit;
    // Whether the source is still open is asked before each attempt. If it closes during an
    // attempt that fails, one more follows in which the missing data is an error, so data that
    // came just before the closing is still found.
    while (!tryToRead(*reader, streaming && !streaming->isClosed(), unit))
        std::this_thread::sleep_for(firstPicturePollPeriod);
    // Exactly one edit unit is accepted, since the analysis that follows is meant for a single
    // picture.
    KIV_ENFORCE(unit.data && unit.data->length() > 0 && unit.numberOfEditUnits == 1, IOError,
                L"Failed to read first edit unit for AVC source track.");
    return unit.data->value().readSlice(DataIO::QVMemoryBlockFactory::instance());
}

/// The picture that a codestream decodes to: its image area.
struct CodestreamImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

std::optional<CodestreamImage> imageOf(std::optional<std::uint32_t> xsiz, std::optional<std::uint32_t> ysiz,
                                       std::uint32_t xOsiz, std::uint32_t yOsiz)
{
    if (!xsiz || !ysiz)
        return std::nullopt;
    // The offset is limited to the size, so the unsigned subtraction cannot wrap: a size of 100
    // with an offset of 120 gives 0 and not 4294967276. fitStoredRectangleToTheCodestreams ignores
    // an image with a zero side.
    return CodestreamImage{*xsiz - std::min(*xsiz, xOsiz), *ysiz - std::min(*ysiz, yOsiz)};
}

// Uses the first JPEG 2000 sub-descriptor and ignores further ones. Offsets that it leaves out
// count as 0, but without both sizes there is no image.
std::optional<CodestreamImage> describedImage(const PictureDescriptor& descriptor)
{
    const auto subDescriptors = descriptor.linkedSubDescriptors.ofClass<JPEG2000PictureSubDescriptor>();
    if (subDescriptors.empty())
        return std::nullopt;
    const JPEG2000PictureSubDescriptor& codestream = *subDescriptors.front();
    return imageOf(codestream.xsiz(), codestream.ysiz(), codestream.xOsiz().value_or(0),
                   codestream.yOsiz().value_or(0));
}

/// A picture that a JP2 file wraps, as some writers give them although they are not read, still has its codestream
/// in the file's contiguous-codestream box.
MXF::SDK::DataIO::ByteReader codestreamIn(MXF::SDK::DataIO::ByteReader unit)
{
    using MXF::SDK::DataIO::fourCC;
    constexpr std::uint32_t signatureBoxLength = 12;
    constexpr std::uint32_t boxHeaderLength = 8;
    // The two reads move the reader by 8 bytes, so a unit that is not wrapped has to be rewound
    // before it is returned. The test of the length comes first because shorter units could not
    // supply both values.
    if (unit.remaining() < boxHeaderLength || unit.u32() != signatureBoxLength || unit.u32() != fourCC("jP  "))
        return unit.seek(0);
    // The box has 12 bytes, of which length and type took 8; the remaining 4 are skipped to reach
    // the next box.
    unit.skip(signatureBoxLength - boxHeaderLength);
    while (!unit.atEnd()) {
        const std::uint32_t length = unit.u32();
        const std::uint32_t type = unit.u32();
        // The type is tested before the length, so a codestream box that gives its length as 0 is
        // still accepted.
        if (type == fourCC("jp2c"))
            return MXF::SDK::DataIO::ByteReader(unit.rest());
        // A box of length 0 runs to the end, and 1 gives a 64-bit length, neither of which is met before the
        // codestream.
        if (length < boxHeaderLength)
            break;
        // The length includes the 8 bytes already read: a box of 20 bytes leaves 12 to skip.
        unit.skip(length - boxHeaderLength);
    }
    // An empty reader stands for a file without a codestream box.
    return MXF::SDK::DataIO::ByteReader({});
}

/// From the SIZ segment, which follows the start of the codestream: nothing where the first edit unit cannot be read
/// or holds no codestream.
std::optional<CodestreamImage> imageOfTheFirstCodestream(const Context& context, const StoredTrack& stored)
{
    constexpr std::uint32_t startOfCodestreamAndImageSize = 0xFF4FFF51;
    try {
        // On a growing file this waits for the first edit unit, just as for AVC.
        const MXF::SDK::DataIO::Slice unit = readFirstPicture(context.container, stored);
        MXF::SDK::DataIO::ByteReader codestream = codestreamIn(MXF::SDK::DataIO::ByteReader(unit.bytes()));
        if (codestream.u32() != startOfCodestreamAndImageSize)
            return std::nullopt;
        codestream.skip(2 + 2); // Lsiz and Rsiz
        // The values must be read in the order in which they are stored. Declarators in one
        // declaration are evaluated from left to right, whereas calls written as arguments of
        // imageOf would have no fixed order.
        const std::uint32_t xsiz = codestream.u32(), ysiz = codestream.u32();
        const std::uint32_t xOsiz = codestream.u32(), yOsiz = codestream.u32();
        return imageOf(xsiz, ysiz, xOsiz, yOsiz);
    } catch (const Exceptions::BaseException&) {
        // The library and the MXF layer have separate exception bases, so both are caught. A
        // failure costs only this refinement: the track keeps the rectangle that its descriptor
        // states.
        return std::nullopt;
    } catch (const MXF::SDK::Exceptions::BaseException&) {
        return std::nullopt;
    }
}

/// Some writers round a full frame's stored rectangle up to whole tiles of its codestreams, or to whole macroblocks
/// as for other codings (1088 lines for 1080); each codestream decodes to its image, which the sub-descriptor gives
/// or else the first codestream itself, and which is then the rectangle that the pictures fill. The essence is read
/// only where the descriptor describes no codestream and its stored rectangle is larger than the displayed one.
void fitStoredRectangleToTheCodestreams(const Context& context, const PictureDescriptor& descriptor,
                                        const StoredTrack& stored, PictureTrackInfo& track)
{
    if (track.m_frameLayout != 0)
        return;
    std::optional<CodestreamImage> image = describedImage(descriptor);
    // One larger side is enough. Both rectangles come from the track, so the descriptor's
    // properties must have been copied before.
    const bool storedBeyondDisplay =
        track.m_storedWidth > track.m_displayWidth || track.m_storedHeight > track.m_displayHeight;
    if (!image && storedBeyondDisplay)
        image = imageOfTheFirstCodestream(context, stored);
    if (!image)
        return;
    const auto [width, height] = *image;
    // The rectangle is only ever made smaller. For 1920x1088 stored, an image of 1920x1080 is
    // taken, but one of 2048x1080 is ignored because it is wider than what is stored.
    if (width == 0 || height == 0 || width > track.m_storedWidth || height > track.m_storedHeight ||
        (width == track.m_storedWidth && height == track.m_storedHeight))
        return;
    track.m_storedWidth = width;
    track.m_storedHeight = height;
    // Keeps the sampled rectangle within the new stored one: a sampled height of 1088 becomes
    // 1080, and one that is already smaller stays.
    track.m_sampledWidth = std::min(track.m_sampledWidth, width);
    track.m_sampledHeight = std::min(track.m_sampledHeight, height);
}

void fillInfoForJ2KContainerKind(const Context& context, const FileDescriptor& given, const StoredTrack& stored,
                                 PictureTrackInfo& track)
{
    const auto& descriptor =
        expect<PictureDescriptor>(given, L"GenericPictureEssenceDescriptor is expected for supported J2K mxf file");
    track.m_pictureEssenceEncoding = j2kEncodingOf(descriptor);
    expectCDCIOrRGBA(descriptor, L"Expecting a RGBAEssenceDescriptor as the descriptor for a video track");
    fillInInfoFromAnyDescriptor(context, descriptor, track);
    // Compares the stored and displayed rectangles, so it has to follow the copying above.
    fitStoredRectangleToTheCodestreams(context, descriptor, stored, track);
    PictureTrackInfoHandler::takeIdentityEquationsOfJ2KAsRGB(track);
}

/// The two makers' intra classes share their labels; only the number of slices in a picture tells them apart.
void tellXAVCFromAVCIntra(std::uint32_t sliceCount, PictureTrackInfo& track)
{
    // Ten slices confirm the label as it is. Eight switch intra 50 or 100 to its XAVC counterpart
    // without further tests. Another count, such as 12, switches in the same way but then has to
    // pass the test of the raster below.
    if (sliceCount == slicesOfAVCIntra)
        return;
    // Kept so that the switch can be undone. A label that is neither intra 50 nor 100 is left
    // unchanged by the two branches.
    const Mapping::Encoding labelled = track.m_pictureEssenceEncoding;
    if (labelled == ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_50)
        track.m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_50;
    else if (labelled == ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100)
        track.m_pictureEssenceEncoding = ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_100;
    if (sliceCount == slicesOfXAVCIntra)
        return;

    VANTREL_LOG_WARN(L"AVC stream's first edit unit has unrecognized slice count = "
                     << sliceCount << L". Defaulting to Sony XAVC codec.");
    try {
        // The computed value is not used; the call tests whether the track's encoding and raster
        // go together. If it throws, the encoding from the label is restored.
        Utilities::Media::ZuvoVCIDUtils::computeVCID(track);
    } catch (const Exceptions::BaseException& exception) {
        VANTREL_LOG_WARN(L"Sony XAVC codec is not supported for given raster. Exception received: \n"
                         << exception.what() << L"\nReverting to Panasonic AVC-Intra codec.");
        track.m_pictureEssenceEncoding = labelled;
    }
}

void fillInfoForAVCContainerKind(const Context& context, const FileDescriptor& descriptor, const StoredTrack& stored,
                                 PictureTrackInfo& track)
{
    namespace AVC = Utilities::EssenceUtilities::AVC;
    // Must come first: the question whether the track is long-GOP is asked of the track, which has
    // no encoding until then.
    processAVCFamilyDescriptor(context, descriptor, track);

    const bool intraOnly = !PictureTrackInfoHandler::isAVCLongGOP(track);
    constexpr bool readIdrPicIds = false;
    MXF::SDK::Essence::MPEG::AVC::SequenceParameterSetMap sequenceSets;
    MXF::SDK::Essence::MPEG::AVC::PictureParameterSetMap pictureSets;
    AVC::AVCEditUnitInfo info;
    // The first picture is read and analyzed for long-GOP tracks too, so a file without a usable
    // first edit unit is refused in either case. The parameter sets serve this one analysis and
    // are dropped with the function.
    const bool isAnalyzed = AVC::analyzeAVCEditUnit(readFirstPicture(context.container, stored), sequenceSets,
                                                    pictureSets, info, intraOnly, readIdrPicIds);
    KIV_ENFORCE(isAnalyzed, IOError, L"Could not analyze first AVC edit unit.");
    // The slice count matters for intra encodings alone; for long-GOP the encoding from the label
    // stands.
    if (intraOnly)
        tellXAVCFromAVCIntra(info.m_sliceCount, track);
}

[[noreturn]] void refuseContainer(const wchar_t* adjective, const std::wstring& end)
{
    KIV_THROW(InvalidFormat, adjective << L" EssenceContainer kind for the Element Item Type signaling Picture" << end);
}

/// Some writers of OP-Atom label their mappings privately; the reader of atoms knows them.
[[noreturn]] void refuseUnknownContainer(const Context& context, const FileDescriptor& descriptor)
{
    // The call does not return, so the advice below is reached for OP-Atom files only. A file that
    // states no operational pattern is tested with an empty label.
    if (!isOPAtom(context.preface.operationalPattern().value_or(MXF::SDK::Types::UniversalLabel())))
        refuseContainer(L"Unknown", L"..");
    refuseContainer(L"Unknown", KIV_TEXT(L": the " << containerNamedBy(descriptor)
                                                   << L" is no registered mapping, as some writers label the mappings "
                                                      L"of their OP-Atom files. Read the file as an OP-Atom clip, "
                                                      L"from its atom files with or without their AAF."));
}

// For a track whose number says picture while its container label says sound. The message names
// the container, so that the contradiction can be found in the file.
[[noreturn]] void refuseSoundContainer(const FileDescriptor& descriptor)
{
    refuseContainer(L"Unexpected Audio", KIV_TEXT(L": the track's number makes it a picture element, but its "
                                                  << containerNamedBy(descriptor) << L" maps sound."));
}

} // namespace

// Has its own label lookup and takes a CDCI descriptor, whereas the D10 case of
// processGCPictureTrackKind goes through the MPEG code and asks for an MPEG-2 one. An unknown
// coding is left as UNKNOWN.
PictureTrackInfo_ptr processMPEGD10Track(const Context& context, const FileDescriptor& given)
{
    const auto& descriptor = expect<CDCIEssenceDescriptor>(
        given, L"Expecting a CDCIEssenceDescriptor as the descriptor for a D-10 video track.");
    auto track = std::make_shared<PictureTrackInfo>();
    track->m_pictureEssenceEncoding = encodingOf(descriptor, Mapping::getD10CompressionID);
    fillInInfoFromCDCIDescriptor(context, descriptor, *track);
    return track;
}

// Shares its code with the DV case of processGCPictureTrackKind, so a change to the DV handling
// affects both.
PictureTrackInfo_ptr processDVPicture(const Context& context, const FileDescriptor& descriptor)
{
    auto track = std::make_shared<PictureTrackInfo>();
    fillInfoForDVContainerKind(context, descriptor, *track);
    return track;
}

PictureTrackInfo_ptr processGCPictureTrackKind(const Context& context, EssenceContainerKind kind,
                                               const FileDescriptor& descriptor, const StoredTrack& stored)
{
    auto track = std::make_shared<PictureTrackInfo>();
    // AVC and JPEG 2000 also receive the stored track, because they may have to read its first
    // edit unit; the other kinds manage with the descriptor.
    switch (kind) {
        using enum EssenceContainerKind;
    case AVCByteStream:
    case AVCNALUnits: fillInfoForAVCContainerKind(context, descriptor, stored, *track); break;
    case D10:
    case MPEG_PES:
    case MPEG_ES: fillInfoForMPEGContainerKind(context, descriptor, *track); break;
    case QvxUncompressed: fillInfoForQvxUncompressedContainerKind(context, descriptor, *track); break;
    case DV: fillInfoForDVContainerKind(context, descriptor, *track); break;
    case JPEG2000: fillInfoForJ2KContainerKind(context, descriptor, stored, *track); break;
    case ProRes: fillInfoForProResContainerKind(context, descriptor, *track); break;
    case Uncompressed: fillInfoForUncompressedContainerKind(context, descriptor, *track); break;
    case VC3: fillInfoForVC3ContainerKind(context, descriptor, *track); break;
    // The refusing functions are declared noreturn, so these cases need no break and cannot fall
    // through to the next.
    case Unknown: refuseUnknownContainer(context, descriptor);
    case AES3:
    case ALaw:
    case Wave: refuseSoundContainer(descriptor);
    case MPEG_PS:
    case MPEG_TS: refuseContainer(L"Unexpected Compound", L".");
    default: refuseContainer(L"Unsupported", L"..");
    }
    return track;
}

} // namespace Vantrel::Op1a::Extraction
