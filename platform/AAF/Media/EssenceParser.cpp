/*
 * Takes the edit units of one track, returns each as it is to be stored, and learns the
 * descriptor, layout and index entries on the way. parse() completes and checks a unit, then
 * passes a copy through a shared buffer to the analyser, whose findings may lag behind the units
 * given. Once the analyser knows the stream, describe() replaces the provided descriptor and the
 * provisional layout. end() closes the buffer so that the analyser can give up what it held back.
 * Families without an analyser have their layout from the constructor on, and one default entry
 * for each unit.
 */
#include "platform/AAF/Media/EssenceParser.h"

#include "platform/AAF/Types/ObjectModel.h"
#include "platform/AAF/Types/Translated.h"
#include "platform/MXF/Essence/AVC/AVCEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/DVEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/JPEG2000EssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/MPEG2VideoEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/QvxUncompressedEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/VC3EssenceAnalyzer.h"
#include "platform/MXF/Metadata/EssenceContainerLabels.h"

namespace Moravel14::Zuvo::Generic {
namespace {

using namespace Descriptors;
using namespace MXF::SDK::GenericContainer;
using Exceptions::InvalidEssence;
using MXF::SDK::DataIO::Chain;
using MXF::SDK::DataIO::Slice;
using MXF::SDK::DataIO::SliceSource_ptr;
using Family = MediaInfoComputeVisitor::Family;

/// RP 2027: the delimiter and the parameter sets, padded, with which a frame may begin.
constexpr std::uint64_t rp2027HeaderSize = 512;

bool isRP2027(const FileDescriptor& descriptor)
{
    const auto* picture = dynamic_cast<const GenericPictureEssenceDescriptor*>(&descriptor);
    const UniversalLabel coding =
        picture ? picture->pictureEssenceCoding().value_or(UniversalLabel()) : UniversalLabel();
    return equalIgnoringVersion(coding, pictureCodingLabel(0, 0x01322100), 15) ||
           equalIgnoringVersion(coding, pictureCodingLabel(0, 0x01323100), 15);
}

// Looks for a start code 00 00 01 whose next byte has the type 7 in its low five bits: 0x67 & 0x1F
// is 7 and matches, while 0x65 & 0x1F is 5 and the search goes on. It stops after 512 bytes, or at
// the end of a shorter frame.
bool startsWithParameterSets(const Slice& frame)
{
    constexpr std::uint8_t prefix[] = {0, 0, 1};
    constexpr std::uint8_t typeMask = 0x1F, sequenceParameterSet = 7;
    const std::uint8_t* const end = frame.begin() + std::min(frame.size(), rp2027HeaderSize);
    // A search without a match returns `end`, a distance of 0, and one that matches in the last
    // three bytes leaves no type byte to read. More than 3 bytes must therefore remain before
    // at[3] is touched.
    for (const std::uint8_t* at = frame.begin(); end - (at = std::search(at, end, prefix, std::end(prefix))) > 3;
         ++at) {
        if ((at[3] & typeMask) == sequenceParameterSet)
            return true;
    }
    return false;
}

EssenceAnalyzer_ptr makeJ2KAnalyzer(SliceSource_ptr source, const FileDescriptor& descriptor,
                                    const Rational32& editRate)
{
    using Analyzer = JPEG2000::JPEG2000EssenceAnalyzer;
    // The cast to a reference throws for a descriptor that is not one of pictures, so a null
    // pointer cannot get through.
    const auto layout = dynamic_cast<const GenericPictureEssenceDescriptor&>(descriptor).frameLayout();
    const bool isInterlaced =
        layout == Structural::FRAME_LAYOUT_SEPARATE_FIELDS || layout == Structural::FRAME_LAYOUT_MIXED_FIELDS;
    const auto* rgba = dynamic_cast<const RGBADescriptor*>(&descriptor);
    // Only an RGBA descriptor can mean RGB or XYZ, and the first component of its pixel layout
    // decides: 'R' gives RGB, anything else or no layout gives XYZ. Every other descriptor means
    // YCbCr.
    const bool isRGB = rgba && rgba->pixelLayout().value_or(RGBALayout()).get(0).code == 'R';
    return std::make_shared<Analyzer>(source, editRate,
                                      isInterlaced ? Analyzer::WrappingScheme::InterlacedFrame
                                                   : Analyzer::WrappingScheme::ProgressiveFrame,
                                      isRGB  ? Analyzer::ColorSpace::RGB
                                      : rgba ? Analyzer::ColorSpace::XYZ
                                             : Analyzer::ColorSpace::YCbCr);
}

EssenceAnalyzer_ptr makeAnalyzer(SliceSource_ptr source, Family family, const FileDescriptor& descriptor,
                                 const EssenceParser::Settings& settings)
{
    switch (family) {
    case Family::AVC:
    case Family::H264Proxy: {
        const auto analyzer = std::make_shared<MPEG::AVC::AVCEssenceAnalyzer>(source);
        analyzer->rp2027_2007_Constraints(isRP2027(descriptor), settings.validates);
        return analyzer;
    }
    case Family::D10:
    case Family::MPEG2:
        return std::make_shared<MPEG::MPEG2Video::MPEG2VideoEssenceAnalyzer>(source, family == Family::D10);
    case Family::DV: return std::make_shared<DV::DVEssenceAnalyzer>(source);
    case Family::J2K: return makeJ2KAnalyzer(source, descriptor, settings.editRate);
    case Family::QvxHD:
    case Family::QvxHR: {
        const auto analyzer = std::make_shared<VC3::VC3EssenceAnalyzer>(source, settings.editRate);
        // The descriptor's class alone tells the analyser whether the pictures are RGB.
        analyzer->rgb(dynamic_cast<const RGBADescriptor*>(&descriptor) != nullptr);
        return analyzer;
    }
    case Family::QvxUncompressed:
    case Family::QvxUncompressedFixedPoint:
        return std::make_shared<QvxUncompressed::QvxUncompressedEssenceAnalyzer>(source, settings.editRate);
    // Null sends the constructor to fixedLayout(), which either knows the family or refuses it.
    default: return nullptr;
    }
}

EssenceLayout layoutOf(const Mapping& mapping, const Rational32& indexRate, std::uint32_t constantUnitSize = 0)
{
    // Bytes 12 and 14 are filled in from the mapping, while 13 and 15 keep the 1 of this pattern,
    // except for a CP picture, whose byte 15 becomes 0.
    UniversalLabel key = "060e2b34.01020101.0d010301.00010001"_ul;
    key[12] = static_cast<std::uint8_t>(mapping.itemType);
    key[14] = mapping.elementType;
    // ST 386 numbers its one element 0.
    if (mapping.itemType == ItemType::CPPicture)
        key[15] = 0;
    // `isClip` and `isReordered` are left at false here, so describe() must set them after this
    // call, not before.
    return {mapping.container, key, indexRate, constantUnitSize};
}

/// In the mappings of pictures with one size, the numbers for a clip follow those for frames.
Mapping clipWrapped(Mapping mapping)
{
    // The last byte of the label counts up unless it is 0, in which case the one before it does:
    // an ending of 60 01 becomes 60 02, and 01 00 becomes 02 00. The element type moves along with
    // it, such as from 0x05 to 0x06.
    ++mapping.container[mapping.container[15] != 0 ? 15 : 14];
    ++mapping.elementType;
    return mapping;
}

EssenceLayout pcmLayout(const GenericSoundEssenceDescriptor& sound)
{
    const auto* wave = dynamic_cast<const WaveAudioEssenceDescriptor*>(&sound);
    const std::uint32_t blockAlign = wave ? wave->blockAlign().value_or(0) : 0;
    // A missing value counts as 0 and fails like a stated 0. Only after this check may the
    // sampling rate be dereferenced below.
    if (blockAlign == 0 || sound.audioSamplingRate().value_or(0) <= 0)
        throw Exceptions::OperationNotAllowed(
            L"PCM cannot be written without its sampling rate and the size of its samples.");
    const std::uint8_t variant = dynamic_cast<const AES3AudioEssenceDescriptor*>(&sound) ? 0x04 : 0x02;
    // The index counts samples here, not edit units, so it gets the sampling rate and the size of
    // one sample of all channels. The same variant goes into the label and the element type, which
    // must agree.
    return layoutOf({containerLabel(0x01, 0x06, variant), ItemType::Sound, variant}, *sound.audioSamplingRate(),
                    blockAlign);
}

/// Of the essence that has no analyser.
EssenceLayout fixedLayout(Family family, const FileDescriptor& descriptor, const Rational32& editRate)
{
    switch (family) {
    // Of these families only PCM gets a constant unit size and so counts as clip-wrapped. The
    // others are indexed by edit unit.
    case Family::PCM: return pcmLayout(dynamic_cast<const GenericSoundEssenceDescriptor&>(descriptor));
    case Family::MPEG1Layer2:
    case Family::OtherMPEGAudio:
        return layoutOf({containerLabel(0x02, 0x04, 0x40, 0x01), ItemType::Sound, 0x05}, editRate);
    case Family::ANC: return layoutOf({containerLabel(0x09, 0x0E, 0x00), ItemType::Data, 0x02}, editRate);
    case Family::VBI: return layoutOf({containerLabel(0x09, 0x0D, 0x00), ItemType::Data, 0x01}, editRate);
    case Family::JFIF: return layoutOf({RP224UniversalLabels::multipleMappings, ItemType::Picture, 0x7F}, editRate);
    default: throw Exceptions::OperationNotAllowed(L"Essence of this kind cannot be written to an OP-Atom file.");
    }
}

/// Adds the plain values that the essence does not show.
void supplement(MetadataSet& described, const MetadataSet& provided)
{
    for (const Element& element : provided.elements()) {
        // The definition may be null and is tested first. Values that own sets are left out, the
        // class of the target must have the property, and a value that the target already holds
        // wins over the provided one.
        const PropertyDefinition* property = element.definition;
        if (property && !property->type->ownsSets() && described.definition()->isA(*property->owner) &&
            !described.value(*property))
            described.setValue(*property, element.value);
    }
}

/// A bit rate that is provided names the format, which the one in the stream need not do.
void keepProvided(FileDescriptor& described, const FileDescriptor& provided)
{
    // Gaps are filled first and bit rates replaced afterwards, because supplement() never
    // overwrites a value that the analyser has set.
    supplement(described, provided);
    const auto* providedMPEG = dynamic_cast<const MPEGVideoDescriptor*>(&provided);
    if (auto* mpeg = dynamic_cast<MPEGVideoDescriptor*>(&described);
        mpeg && providedMPEG && providedMPEG->bitRate() > 0u)
        mpeg->bitRate(providedMPEG->bitRate());

    // The sub-descriptor is a set of its own, which supplement() leaves out above, so it is
    // treated separately and only where both sides have one.
    const auto* providedAVC = firstSubDescriptor<AVCSubDescriptor>(provided);
    if (auto* avc = firstSubDescriptor<AVCSubDescriptor>(described); avc && providedAVC) {
        supplement(*avc, *providedAVC);
        if (providedAVC->avcMaximumBitrate() > 0u)
            avc->avcMaximumBitrate(providedAVC->avcMaximumBitrate());
    }
}

} // namespace

// The members are initialised in the order of their declaration, and later ones read earlier ones:
// the family and the RP 2027 test need the descriptor, and the analyser needs the source and the
// family. `provided` has been moved from by then, so only m_descriptor may be used.
EssenceParser::EssenceParser(std::shared_ptr<FileDescriptor> provided, const Settings& settings)
    : m_descriptor(std::move(provided)), m_settings(settings),
      m_family(MediaInfoComputeVisitor(*m_descriptor).family()), m_isRP2027(isRP2027(*m_descriptor)),
      m_source(std::make_shared<MXF::SDK::DataIO::BufferSliceSource>()),
      m_analyzer(makeAnalyzer(m_source, m_family, *m_descriptor, settings))
{
    if (m_analyzer) {
        m_analyzer->editRate(settings.editRate);
        m_analyzer->validate(settings.validates);
    }
    m_layout = m_analyzer ? layoutOf(m_analyzer->mapping(), settings.editRate)
                          : fixedLayout(m_family, *m_descriptor, settings.editRate);
    // Without an analyser nothing more will be learnt, so the layout is final at once.
    m_isDescribed = !m_analyzer;
}

Chain EssenceParser::parse(Slice unit)
{
    // The flag is raised before any work and lowered only at the end, so an exception from any
    // step in between leaves it up. Since end() raises it too where there is an analyser, no unit
    // can follow the end there.
    if (std::exchange(m_hasFailed, true))
        throw InvalidEssence(L"The essence cannot go on after a bad edit unit.");
    // The size is taken before completed() runs, which compares later units with it.
    if (m_unitsGiven++ == 0)
        m_firstUnitSize = unit.size();
    Chain stored = completed(std::move(unit));
    // This compares the size before checkSize() pads the unit with zeros, so a short frame counts
    // as different even if it is stored at full length.
    m_sizesDiffer = m_sizesDiffer || stored.size() != m_firstUnitSize;
    checkSize(stored);

    if (m_analyzer) {
        // The source gets a chain of its own, since `stored` still goes back to the caller.
        m_source->writeUnit(Chain(stored));
        analyze();
    } else {
        // The default entry has no offsets and allows random access, which suits units that do not
        // depend on one another.
        m_entries.emplace_back();
    }
    m_hasFailed = false;
    return stored;
}

void EssenceParser::end()
{
    // Without an analyser there is nothing held back, and the test ends before the flag is
    // touched. After a failure the analyser is not asked again.
    if (!m_analyzer || std::exchange(m_hasFailed, true))
        return;
    m_source->close();
    analyze();
    // Only now can a shortage be told from the analyser's normal delay.
    if (m_settings.validates && m_unitsFound < m_unitsGiven)
        throw InvalidEssence(L"An edit unit holds less than a frame.");
}

Chain EssenceParser::completed(Slice unit)
{
    Chain chain;
    if (m_isRP2027 && m_settings.completesAVCIntraFrames) {
        const bool hasSets = startsWithParameterSets(unit);
        // parse() has already counted this unit, so 1 means the first. Its header is copied and
        // kept for later frames that come without one.
        if (hasSets && m_unitsGiven == 1 && unit.size() > rp2027HeaderSize)
            m_parameterSets = Slice::copyOf(unit.bytes().first(rp2027HeaderSize));
        else if (!hasSets && m_parameterSets && unit.size() + rp2027HeaderSize == m_firstUnitSize)
            chain.push_back(m_parameterSets);
    }
    if (!unit.empty())
        chain.push_back(std::move(unit));
    return chain;
}

void EssenceParser::checkSize(Chain& unit) const
{
    // With an analyser this is 0 until describe() has settled on one size, so units before that
    // pass unchecked.
    const std::uint32_t constant = m_layout.constantUnitSize;
    // Zeros may follow any AVC frame.
    if (m_isRP2027 && unit.size() < constant)
        unit.push_back(Slice::zeroed(constant - unit.size()));
    // A PCM unit may hold any whole number of samples: with 6 bytes per sample, 9612 bytes are
    // 1602 samples and pass, while 9613 throw. Other units must match exactly, after the padding
    // above.
    if (constant != 0 && (m_family == Family::PCM ? unit.size() % constant != 0 : unit.size() != constant))
        throw InvalidEssence(L"An edit unit of " + std::to_wstring(unit.size()) +
                             L" bytes does not fit essence whose samples have " + std::to_wstring(constant) + L".");

    constexpr std::uint8_t startOfImage[] = {0xFF, 0xD8};
    // The size is tested first because an empty chain has no front().
    const bool isJPEG = unit.size() >= 2 && std::equal(startOfImage, std::end(startOfImage), unit.front().begin());
    if (m_family == Family::JFIF && m_settings.validates && !isJPEG)
        throw InvalidEssence(L"An edit unit of JFIF does not begin with a picture.");
}

void EssenceParser::analyze()
{
    translated<InvalidEssence>([this] {
        // preload() is tried again with every unit until it succeeds. No edit unit is drawn before
        // that, so entries never come ahead of the descriptor and the layout.
        if (!m_isDescribed && m_analyzer->preload())
            describe();
        for (EditUnit unit; m_isDescribed && m_analyzer->nextEditUnit(unit); ++m_unitsFound)
            m_entries.push_back({unit.temporalOffset, unit.keyFrameOffset, unit.flags});
    });
    // Finding fewer units than were given is normal here, because the analyser may need later
    // units. Finding more means that one unit held several frames, which would put the index out
    // of step with the stored units.
    if (m_unitsFound > m_unitsGiven)
        throw InvalidEssence(L"An edit unit holds more than one frame.");
}

void EssenceParser::describe()
{
    const auto metadata = std::make_shared<PartitionMetadata>();
    // The pointer shares ownership of `metadata` but points to the descriptor inside it, so the
    // whole set of metadata lives as long as anyone holds the descriptor.
    const std::shared_ptr<FileDescriptor> described(metadata, m_analyzer->setMetadata(*metadata, nullptr, 0, 1));
    keepProvided(*described, *m_descriptor);

    // One size needs units that have not differed so far and that match the size the analyser
    // states. RP 2027 frames also need completion, for otherwise those without parameter sets stay
    // shorter.
    const bool hasOneSize = !m_sizesDiffer && m_firstUnitSize == m_analyzer->boundedEditUnitSize() &&
                            (!m_isRP2027 || m_settings.completesAVCIntraFrames);
    // OP-Atom readers expect one clip: some cannot find the pictures of a file that wraps each on its own.
    const bool hasClipMapping = m_family == Family::AVC || m_family == Family::H264Proxy || m_family == Family::MPEG2 ||
                                m_family == Family::J2K || m_family == Family::D10;
    // ST 386 maps D-10 frame by frame only; as one clip it is an MPEG stream, which its coding label still names D-10.
    const Mapping mapping = m_family == Family::D10
                                ? Mapping{containerLabel(0x02, 0x04, 0x60, 0x01), ItemType::Picture, 0x05}
                                : m_analyzer->mapping();
    // A constant size is preferred, since positions then follow by multiplication. Next comes a
    // clip that only the index can divide, and last the wrapping of each frame on its own.
    if (hasOneSize && m_settings.clipWrapsPictures) {
        m_layout = layoutOf(clipWrapped(mapping), m_settings.editRate, m_analyzer->boundedEditUnitSize());
    } else if (hasClipMapping && m_settings.clipWrapsVariablePictures) {
        m_layout = layoutOf(clipWrapped(mapping), m_settings.editRate);
        m_layout.isClip = true;
    } else {
        m_layout = layoutOf(m_analyzer->mapping(), m_settings.editRate);
    }
    m_layout.isReordered = m_analyzer->containsTemporalDependencies();

    // m_descriptor is still the provided one here, so its label must be read before the
    // replacement below.
    const bool keepsLegacyLabel = m_descriptor->essenceContainer() == legacyEssenceContainer;
    described->essenceContainer(keepsLegacyLabel ? legacyEssenceContainer : m_layout.container);
    m_descriptor = described;
    m_isDescribed = true;
}

const std::shared_ptr<FileDescriptor>& EssenceParser::descriptor()
{
    // describe() exchanges the pointer, so a copy that a caller took before then goes on naming
    // the provided descriptor.
    if (m_analyzer)
        m_analyzer->updateDescriptor();
    return m_descriptor;
}

} // namespace Moravel14::Zuvo::Generic
