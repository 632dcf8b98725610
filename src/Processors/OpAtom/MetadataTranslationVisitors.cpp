/*
 * Carries the metadata of a picture or sound track over to the descriptors of an OP-Atom file.
 * Each overload first lets the delegate visitor handle the descriptor and then applies the track's
 * values, so that these have the last word. For pictures the general overload works in a fixed
 * order: the display rectangle comes before the framing boxes, which are computed from the
 * rectangles in the descriptor. The CDCI and RGBA overloads add the reference levels, choosing
 * between the track's, the stream's and defaults. The sound overloads leave the work to shared AAF
 * functions.
 */
#include "Processors/OpAtom/MetadataTranslationVisitors.h"

#include "AAF/MetadataTranslationVisitor.h"
#include "Handlers/BoundsBoxConversion.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/Media/Labels.h"
#include "platform/AAF/Descriptors/PictureUtils.h"

#include <Vantrel/Features.h>

namespace Vantrel::Processors::OpAtom {

namespace Structural = MXF::SDK::Metadata::Structural;
namespace BoxUtils = Moravel14::Zuvo::Generic::Descriptors::GenericPictureEssenceDescriptorUtils;
using Moravel14::Zuvo::Generic::Descriptors::toStored;
using MXF::SDK::Types::UniversalLabel;
using Picture = PictureTrackInfoHandler;
using Structural::Visitors::DelegateDescriptorVisitor;

namespace {

// Only called for the display rectangle; colour labels have a warning of their own. The 64-bit
// parameters take signed offsets and unsigned sizes alike.
void warnOfMismatch(const wchar_t* property, std::int64_t streamValue, std::int64_t trackValue)
{
    VANTREL_LOG_WARN(L"The value of " << property << L" extracted from the bit stream (" << streamValue
                                      << L") doesn't match the value from the input media (" << trackValue
                                      << L"). We're preserving the input value and ignoring the bit-stream one.");
}

// The track's value is written in any case, but the warning needs a stream value that differs. On
// a second run the property already holds the track's value, so the warning is not repeated.
template <class Value>
void preserveTrackValue(MXF::SDK::Metadata::Property<Value>& property, const wchar_t* name, Value trackValue)
{
    if (const std::optional<Value> streamValue = property(); streamValue && *streamValue != trackValue)
        warnOfMismatch(name, *streamValue, trackValue);
    property(trackValue);
}

// An absent track value leaves the property as it was; it does not clear it. What the stream
// supplied therefore survives where the track knows nothing.
template <class Value>
void setIfPresent(MXF::SDK::Metadata::Property<Value>& property, const std::optional<Value>& value)
{
    if (value)
        property(*value);
}

/// The colour labels, in the order in which a mismatch is checked, and the two others that the warning names.
struct ColorLabel {
    const wchar_t* name;
    const wchar_t* others;
    std::optional<UniversalLabel> PictureTrackInfo::*trackLabel;
    MXF::SDK::Metadata::Property<UniversalLabel> Structural::GenericPictureEssenceDescriptor::*descriptorLabel;
};

// The loop in `setColorDescription` stops at the first mismatch, so this order decides which label
// the warning names. The member pointers let one loop compare and clear all three pairs.
const ColorLabel colorLabels[] = {
    {L"ColorPrimaries", L"TransferCharacteristic and CodingEquations", &PictureTrackInfo::m_colorPrimaries,
     &Structural::GenericPictureEssenceDescriptor::colorPrimaries},
    {L"TransferCharacteristic", L"ColorPrimaries and CodingEquations", &PictureTrackInfo::m_transferCharacteristic,
     &Structural::GenericPictureEssenceDescriptor::captureGamma},
    {L"CodingEquations", L"TransferCharacteristic and ColorPrimaries", &PictureTrackInfo::m_codingEquations,
     &Structural::GenericPictureEssenceDescriptor::codingEquations},
};

} // namespace

void PictureMetadataTranslationVisitor::visit(Structural::GenericPictureEssenceDescriptor& descriptor)
{
    // Comes first, so that whatever the delegate does to the descriptor is in place before the
    // track's values are laid over it.
    DelegateDescriptorVisitor::visit(descriptor);
    const PictureTrackInfo& track = *m_track;

    setDisplayRectangle(descriptor);
    setIfPresent(descriptor.activeWidth, track.m_activeWidth);
    setIfPresent(descriptor.activeHeight, track.m_activeHeight);
    setIfPresent(descriptor.activeXOffset, track.m_activeXOffset);
    setIfPresent(descriptor.activeYOffset, track.m_activeYOffset);

    // A ratio of nothing is written as 0/0, which readers take for "unknown".
    const MXF::SDK::Templates::Rational32 aspectRatio = Picture::displayAspectRatio(track);
    // Either a negative ratio or a zero one, 0/1, counts as unknown; 16/9 passes through as it is.
    const bool isUnknown =
        aspectRatio.numerator() < 0 || (aspectRatio.numerator() == 0 && aspectRatio.denominator() == 1);
    descriptor.aspectRatio(isUnknown ? MXF::SDK::Templates::Rational32(0, 0) : aspectRatio);

    // Has to follow `setDisplayRectangle`: the boxes are computed from the display size and
    // offsets that the descriptor holds at this point.
    setFramingBoxes(descriptor);

    setIfPresent(descriptor.activeFormatDescriptor, track.m_activeFormatDescriptor);
    // Replaced, not appended to: the header is written several times before the track counts as described.
    descriptor.alternativeCenterCuts.assign(track.m_alternativeCenterCuts);

    setColorDescription(descriptor);

    // An absent dominance is left alone, but a present one must be 1 or 2. Any other value, 0
    // included, fails the write with `InvalidFormat`.
    if (track.m_fieldDominance) {
        const std::uint8_t dominance = *track.m_fieldDominance;
        if (dominance != 1 && dominance != 2)
            KIV_THROW(InvalidFormat, L"Unexpected FieldDominance value of " << unsigned{dominance} << L".");
        descriptor.fieldDominance(dominance);
    }
    setIfPresent(descriptor.alphaTransparency, track.m_alphaTransparency);
    setIfPresent(descriptor.zuvoAlphaPremultiplied, track.m_alphaPremultiplied);

    // A proxy stored as one field is described by its stream as a full frame.
    if (Picture::isH264(track) && track.m_frameLayout == 2 && descriptor.frameLayout() == std::uint8_t{0})
        descriptor.frameLayout(std::uint8_t{2});
}

void PictureMetadataTranslationVisitor::setDisplayRectangle(
    Structural::GenericPictureEssenceDescriptor& descriptor) const
{
    const PictureTrackInfo& track = *m_track;
    preserveTrackValue(descriptor.displayXOffset, L"displayXOffset", track.m_displayXOffset);
    preserveTrackValue(descriptor.displayYOffset, L"displayYOffset", track.m_displayYOffset);

    // A display rectangle that the sampled one cannot hold is left as the stream has it.
    const auto fits = [](std::uint32_t size, std::int32_t offset, std::optional<std::uint32_t> sampled,
                         std::optional<std::uint32_t> stored, std::int32_t sampledOffset) {
        // Without a sampled size the limit is the stored size less the sampled offset: stored 1920
        // and offset 0 give 1920. The sum is unsigned, and a negative display offset works by
        // wrapping round: 1920 with an offset of -8 gives 1912, which fits. An unknown stored size
        // counts as 0.
        const std::uint32_t limit = sampled ? *sampled : stored.value_or(0) - static_cast<std::uint32_t>(sampledOffset);
        return size != 0 && size + static_cast<std::uint32_t>(offset) <= limit;
    };
    // Width and height are judged separately, so one can be taken from the track while the other
    // stays as the stream has it. The offsets above are written without this test.
    if (fits(track.m_displayWidth, track.m_displayXOffset, descriptor.sampledWidth(), descriptor.storedWidth(),
             track.m_sampledXOffset))
        preserveTrackValue(descriptor.displayWidth, L"displayWidth", track.m_displayWidth);
    if (fits(track.m_displayHeight, track.m_displayYOffset, descriptor.sampledHeight(), descriptor.storedHeight(),
             track.m_sampledYOffset))
        preserveTrackValue(descriptor.displayHeight, L"displayHeight", track.m_displayHeight);
}

// Builds three boxes in a chain: the essence box may need the valid box, and the source box the
// essence box. A box of the track is preferred, as long as the descriptor's rectangles match those
// of the track; otherwise it is computed.
void PictureMetadataTranslationVisitor::setFramingBoxes(Structural::GenericPictureEssenceDescriptor& descriptor) const
{
    using Moravel14::Zuvo::Generic::Descriptors::BoundsBox;
    const PictureTrackInfo& track = *m_track;
    const auto picture = BoxUtils::rectanglesOf(descriptor);

    std::optional<BoundsBox> validBox;
    if (track.m_validBox)
        validBox = AAF::to_MoravelBoundsBox(*track.m_validBox);
    else
        validBox = BoxUtils::computeValidBox(picture);
    // Without a valid box there is nothing to compute the others from, so the descriptor gets none
    // of the three. Once it exists, a missing essence or source box is an error.
    if (!validBox)
        return;
    descriptor.zuvoValidBox(toStored(*validBox));

    // The track's boxes hold only for the rectangles that they were made for.
    const bool sameDisplay =
        track.m_sampledWidth == picture.horizontal.sampled && track.m_sampledHeight == picture.vertical.sampled &&
        track.m_displayWidth == picture.horizontal.display && track.m_displayHeight == picture.vertical.display &&
        track.m_displayXOffset == picture.horizontal.displayOffset &&
        track.m_displayYOffset == picture.vertical.displayOffset;
    std::optional<BoundsBox> essenceBox;
    if (track.m_essenceBox && sameDisplay)
        essenceBox = AAF::to_MoravelBoundsBox(*track.m_essenceBox);
    else
        essenceBox = BoxUtils::computeEssenceBox(picture, *validBox);
    KIV_ENFORCE(essenceBox.has_value(), OperationNotAllowed, L"Essence Box is missing.");
    descriptor.zuvoEssenceBox(toStored(*essenceBox));

    // The source box depends on stored and sampled sizes and the sampled offsets, not on the
    // display rectangle. The track's source box can therefore be kept even where its essence box
    // was replaced.
    const bool sameSampling =
        track.m_storedWidth == picture.horizontal.stored && track.m_storedHeight == picture.vertical.stored &&
        track.m_sampledWidth == picture.horizontal.sampled && track.m_sampledHeight == picture.vertical.sampled &&
        track.m_sampledXOffset == picture.horizontal.sampledOffset &&
        track.m_sampledYOffset == picture.vertical.sampledOffset;
    std::optional<BoundsBox> sourceBox;
    if (track.m_sourceBox && sameSampling)
        sourceBox = AAF::to_MoravelBoundsBox(*track.m_sourceBox);
    else
        sourceBox = BoxUtils::computeSourceBox(picture, *essenceBox);
    KIV_ENFORCE(sourceBox.has_value(), OperationNotAllowed, L"Source Box is missing.");
    descriptor.zuvoSourceBox(toStored(*sourceBox));
}

// One mismatch discards the stream's whole colour description, since labels from two sources might
// not belong together. If only the primaries are known to the track and they differ, the
// descriptor ends with those primaries and neither of the other labels.
void PictureMetadataTranslationVisitor::setColorDescription(
    Structural::GenericPictureEssenceDescriptor& descriptor) const
{
    using Utilities::EssenceUtilities::Labels::SMPTE_Version_Mask;
    const PictureTrackInfo& track = *m_track;
    for (const ColorLabel& label : colorLabels) {
        const std::optional<UniversalLabel>& trackLabel = track.*label.trackLabel;
        const std::optional<UniversalLabel> streamLabel = (descriptor.*label.descriptorLabel)();
        // A label missing on either side is no mismatch, nor are two labels that agree under the
        // version mask. In the latter case the track's own label still replaces the stream's
        // below.
        if (!trackLabel || !streamLabel ||
            MXF::SDK::Types::compareMasked(*trackLabel, *streamLabel, SMPTE_Version_Mask))
            continue;
        VANTREL_LOG_WARN(L"The value of " << label.name << L" extracted from the bit stream is '"
                                          << streamLabel->toString() << L"' but doesn't match the value of '"
                                          << trackLabel->toString()
                                          << L"' as written in the input media. We're preserving the input "
                                             L"information ignoring bit stream "
                                          << label.others << L".");
        // Clears all three, not only the one that differs; the track's labels are put back after
        // the loop, where it has them.
        for (const ColorLabel& cleared : colorLabels)
            (descriptor.*cleared.descriptorLabel)(std::nullopt);
        break;
    }
    setIfPresent(descriptor.captureGamma, track.m_transferCharacteristic);
    setIfPresent(descriptor.codingEquations, track.m_codingEquations);
    setIfPresent(descriptor.colorPrimaries, track.m_colorPrimaries);
}

void PictureMetadataTranslationVisitor::visit(Structural::CDCIEssenceDescriptor& descriptor)
{
    DelegateDescriptorVisitor::visit(descriptor);
    const PictureTrackInfo& track = *m_track;

    // A siting of 255 or an absent one is not copied, which leaves the descriptor's own value
    // standing.
    if (track.m_cdciData && track.m_cdciData->m_colorSiting && *track.m_cdciData->m_colorSiting < 255) {
        std::uint8_t siting = *track.m_cdciData->m_colorSiting;
        // ST 377-1 withdrew siting 4, which AVC readers refuse.
        const bool isAVC = Picture::isAVCIntra(track) || Picture::isXAVCIntra(track) || Picture::isAVCLongGOP(track);
        if (siting == 4 && isAVC) {
            VANTREL_LOG_WARN(L"Changing ColorSiting value from '0x04' in the input file to '0x00', as the provided "
                             L"input value is deprecated.");
            siting = 0;
        }
        descriptor.colorSiting(siting);
    }

    const auto setLevels = [&](const CDCIData& levels) {
        descriptor.blackRefLevel(levels.m_blackRefLevel);
        descriptor.whiteRefLevel(levels.m_whiteRefLevel);
        descriptor.colorRange(levels.m_colorRange);
    };
    // The track's levels win over everything. With the feature off, a value-initialised `CDCIData`
    // overwrites whatever the stream gave. With it on, defaults are built only if the descriptor
    // has none of the three values; a single one present keeps the stream's set untouched.
    if (track.m_cdciData && track.m_cdciData->hasColorLevels())
        setLevels(*track.m_cdciData);
    else if (!Utilities::isFeatureActive(Utilities::Features::INSERT_DEFAULT_VIDEO_LEVELS))
        setLevels({});
    else if (!descriptor.blackRefLevel() && !descriptor.whiteRefLevel() && !descriptor.colorRange())
        setLevels(Picture::constructDefaultCDCIData(track));
}

void PictureMetadataTranslationVisitor::visit(Structural::RGBAEssenceDescriptor& descriptor)
{
    DelegateDescriptorVisitor::visit(descriptor);
    const PictureTrackInfo& track = *m_track;

    const auto setLevels = [&](const RGBAData& levels) {
        descriptor.componentMinRef(levels.m_componentMinRef);
        descriptor.componentMaxRef(levels.m_componentMaxRef);
        descriptor.alphaMinRef(levels.m_alphaMinRef);
        descriptor.alphaMaxRef(levels.m_alphaMaxRef);
    };
    // Evaluated after the delegate has run and before `setLevels` can write, so it tells whether
    // the descriptor brought levels of its own. One of the four is enough to hold the defaults
    // back.
    const bool hasLevels = descriptor.componentMinRef() || descriptor.componentMaxRef() || descriptor.alphaMinRef() ||
                           descriptor.alphaMaxRef();
    // The same choice as for CDCI: the track's levels first, then value-initialised ones if the
    // feature is off, then defaults where the descriptor has none.
    if (track.m_rgbaData && track.m_rgbaData->hasColorLevels())
        setLevels(*track.m_rgbaData);
    else if (!Utilities::isFeatureActive(Utilities::Features::INSERT_DEFAULT_VIDEO_LEVELS))
        setLevels({});
    else if (!hasLevels)
        setLevels(Picture::constructDefaultRGBAData(track));
}

// The general sound properties and the Wave and AES3 ones below have separate overloads; each runs
// the delegate before the translation of the track's values.
void SoundMetadataTranslationVisitor::visit(Structural::GenericSoundEssenceDescriptor& descriptor)
{
    DelegateDescriptorVisitor::visit(descriptor);
    AAF::translateReferenceLevels(*m_track, descriptor);
}

void SoundMetadataTranslationVisitor::visit(Structural::WAVEAudioEssenceDescriptor& descriptor)
{
    DelegateDescriptorVisitor::visit(descriptor);
    AAF::translateWaveData(*m_track, descriptor);
}

void SoundMetadataTranslationVisitor::visit(Structural::AES3AudioEssenceDescriptor& descriptor)
{
    DelegateDescriptorVisitor::visit(descriptor);
    AAF::translateChannelStatus(*m_track, descriptor);
}

} // namespace Vantrel::Processors::OpAtom
