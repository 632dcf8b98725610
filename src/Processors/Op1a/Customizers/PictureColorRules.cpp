/*
 * Settles the colour properties of a picture descriptor: the three colour space labels, the colour
 * siting and the reference levels. Each value comes from the target track if it has one, otherwise
 * from the bitstream or a default, and is then held against the delivery rules in force.
 * Contradicted labels have to be dropped before any label is set. Default levels depend on the
 * component depth, which the bitstream decides.
 */
#include "Processors/Op1a/Customizers/PictureDescriptorRules.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Op1a/MXFUtilities/RGBADescriptor.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/Media/Labels.h"

#include <Vantrel/Features.h>

namespace Vantrel::Processors::Op1a {

using namespace Structural;
using MXF::SDK::Metadata::Property;
using MXF::SDK::Types::UniversalLabel;
namespace Labels = Utilities::EssenceUtilities::Labels;

namespace {

/// One of the three labels that together describe a colour space.
struct ColorLabel {
    const wchar_t* name;
    const wchar_t* theOtherTwo;
    std::optional<UniversalLabel> PictureTrackInfo::*ofTrack;
    Property<UniversalLabel> GenericPictureEssenceDescriptor::*ofDescriptor;
};

// The member pointers let one loop compare the track's label with the descriptor's and clear all
// three. The descriptor keeps the transfer characteristic under `captureGamma`.
constexpr ColorLabel colorLabels[] = {
    {L"ColorPrimaries", L"TransferCharacteristic and CodingEquations", &PictureTrackInfo::m_colorPrimaries,
     &GenericPictureEssenceDescriptor::colorPrimaries},
    {L"TransferCharacteristic", L"ColorPrimaries and CodingEquations", &PictureTrackInfo::m_transferCharacteristic,
     &GenericPictureEssenceDescriptor::captureGamma},
    {L"CodingEquations", L"TransferCharacteristic and ColorPrimaries", &PictureTrackInfo::m_codingEquations,
     &GenericPictureEssenceDescriptor::codingEquations},
};

/// The codes of ST 377-1.
enum ColorSiting : std::uint8_t { CoSited = 0, Rec601 = 4, VerticalMidpoint = 6, UnknownSiting = 255 };

// The messages about the siting have their own names for the specifications, misspelling included.
constexpr const wchar_t* sitingOfRDD9 = L"SMTPE RDD 9:2013";
constexpr const wchar_t* sitingOfARDZDF = L"ARD_ZDF_HDF|ARD_ZDF_SDF";
constexpr const wchar_t* becauseUnknown = L"it is signaled as Unknown in the bit stream";
constexpr const wchar_t* becauseEquivalent = L"they have the same meaning";

// The unary plus turns the 8-bit number into an int, which a wide stream prints as digits and not
// as a character. `from` gets its quotes here, `to` must bring its own.
std::wstring sitingChange(std::uint8_t from, const std::wstring& to, const wchar_t* specification,
                          const wchar_t* reason)
{
    return KIV_TEXT(L"Changing ColorSiting value from '" << +from << L"' in the input file to " << to
                                                         << L" in order to match the " << specification
                                                         << L" specification as " << reason << L".");
}

// Without vertical subsampling, as in 4:2:2, the answer is 0; with it, as in 4:2:0, it is 6.
std::uint8_t usualSitingOfMPEG2(const PictureTrackInfo& track)
{
    return PictureTrackInfoHandler::verticalSubsampling(track) == 1 ? CoSited : VerticalMidpoint;
}

std::wstring quoted(std::uint8_t siting)
{
    return KIV_TEXT(L'\'' << +siting << L'\'');
}

bool insertsDefaultLevels()
{
    return Utilities::isFeatureActive(Utilities::Features::INSERT_DEFAULT_VIDEO_LEVELS);
}

} // namespace

void PictureDescriptorRules::setColorDescription()
{
    // Has to run first: the steps below overwrite only what the track provides, so a distrusted
    // label would otherwise stay in the descriptor.
    dropContradictedColorLabels();
    setTransferCharacteristic();
    // Without a label in the track, the bitstream's stays, provided it has survived the step
    // above.
    if (m_track.m_codingEquations)
        m_descriptor.codingEquations(m_track.m_codingEquations);
    if (m_track.m_colorPrimaries)
        m_descriptor.colorPrimaries(m_track.m_colorPrimaries);
}

/// A bitstream that is wrong about one label is not believed about the others.
void PictureDescriptorRules::dropContradictedColorLabels()
{
    for (const ColorLabel& label : colorLabels) {
        const std::optional<UniversalLabel>& input = m_track.*label.ofTrack;
        const std::optional<UniversalLabel> found = (m_descriptor.*label.ofDescriptor)();
        // The mask keeps labels that differ only in the masked part from counting as a
        // contradiction. A label that is absent on either side contradicts nothing.
        if (!input || !found || compareMasked(*input, *found, Labels::SMPTE_Version_Mask))
            continue;
        m_properties.warn(KIV_TEXT(
            L"The value of " << label.name << L" extracted from the bit stream is '" << found->toString()
                             << L"' but doesn't match the value of '" << input->toString()
                             << L"' as written in the input media. We're preserving the input information ignoring bit "
                                L"stream "
                             << label.theOtherTwo << L"."));
        // Clears the contradicted label as well; the track's own is written later. If the track
        // gives only primaries and these contradict, the file ends up without coding equations.
        // Since nothing is left to be found, the remaining rounds of the outer loop warn no more.
        for (const ColorLabel& dropped : colorLabels)
            (m_descriptor.*dropped.ofDescriptor).clear();
    }
}

void PictureDescriptorRules::setTransferCharacteristic()
{
    constexpr const wchar_t* name = L"TransferCharacteristic";
    const std::optional<UniversalLabel>& input = m_track.m_transferCharacteristic;
    const std::optional<UniversalLabel> found = m_descriptor.captureGamma();
    // This comparison is exact. Real contradictions have already been cleared from the descriptor,
    // so what still differs here is a difference that the mask hides.
    if (input && found && input != found)
        m_properties.warnOfMismatch(name, found->toString(), input->toString());

    if (!m_delivery.applyARDZDFConstraint()) {
        // When `isQvxHD` holds and the track has no label, the empty input replaces whatever the
        // bitstream said.
        if (input || PictureTrackInfoHandler::isQvxHD(m_track))
            m_descriptor.captureGamma(input);
        return;
    }

    const wchar_t* specification = m_properties.specificationInForce();
    // HDF is asked first, as in `specificationInForce`, so the required label and the
    // specification named in messages belong together.
    const UniversalLabel& required = m_delivery.applyARDZDFHDFConstraint() ? Labels::TRANSFER_CHARACTERISTIC_ITU709
                                                                           : Labels::TRANSFER_CHARACTERISTIC_ITU470_PAL;
    const std::optional<UniversalLabel> given = input ? input : found;
    // A missing label is filled in with a warning, but a different one is refused, even if it
    // comes from the track. An SDF track that says ITU 709 throws here.
    if (!given)
        m_properties.warnOfMissingValue(name, specification, required.toString());
    else if (*given != required)
        refuseBitstreamValue(given->toString(), name, specification);
    m_descriptor.captureGamma(required);
}

void PictureDescriptorRules::setDescriptorColorSiting(CDCIEssenceDescriptor& descriptor)
{
    std::optional<std::uint8_t> siting = m_track.m_cdciData ? m_track.m_cdciData->m_colorSiting : std::nullopt;
    if (!siting)
        siting = descriptor.colorSiting();
    // Null only if neither RDD 9 nor ARD/ZDF applies; the property then stays unset.
    if (!siting)
        siting = defaultColorSiting();
    if (!siting)
        return;

    // When both apply, the result of the first step has to pass the second, which lets only 0, 4
    // and 255 through. A siting of 4 becomes 0 in the first step and remains 0 in the second.
    if (m_delivery.applySMPTERDD9Constraint())
        siting = colorSitingForRDD9(*siting);
    if (m_delivery.applyARDZDFConstraint())
        siting = colorSitingForARDZDF(*siting);
    descriptor.colorSiting(siting);
}

std::optional<std::uint8_t> PictureDescriptorRules::defaultColorSiting() const
{
    if (m_delivery.applyARDZDFConstraint()) {
        m_properties.warnOfMissingValue(L"ColorSiting", sitingOfARDZDF, L"0");
        return CoSited;
    }
    if (m_delivery.applySMPTERDD9Constraint()) {
        m_properties.warnOfMissingValue(L"ColorSiting", sitingOfRDD9, quoted(usualSitingOfMPEG2(m_track)));
        return usualSitingOfMPEG2(m_track);
    }
    return std::nullopt;
}

// Returns 0 or 6 or throws. An unknown siting of 255 becomes 6 for 4:2:0 and 0 for 4:2:2.
std::uint8_t PictureDescriptorRules::colorSitingForRDD9(std::uint8_t siting) const
{
    switch (siting) {
    case CoSited:
    case VerticalMidpoint: return siting;
    case Rec601: m_properties.warn(sitingChange(siting, L"0", sitingOfRDD9, becauseEquivalent)); return CoSited;
    case UnknownSiting:
        m_properties.warn(sitingChange(siting, quoted(usualSitingOfMPEG2(m_track)), sitingOfRDD9, becauseUnknown));
        return usualSitingOfMPEG2(m_track);
    default: refuseBitstreamValue(std::to_wstring(siting), L"property ColorSiting", sitingOfRDD9);
    }
}

// Ends in 0 or throws; unlike RDD 9, it refuses 6 as well.
std::uint8_t PictureDescriptorRules::colorSitingForARDZDF(std::uint8_t siting) const
{
    if (siting == UnknownSiting)
        m_properties.warn(sitingChange(siting, L"0", sitingOfARDZDF, becauseUnknown));
    else if (siting == Rec601)
        m_properties.warn(sitingChange(siting, L"0", sitingOfARDZDF, becauseEquivalent));
    else if (siting != CoSited)
        refuseBitstreamValue(std::to_wstring(siting), L"property ColorSiting", sitingOfARDZDF);
    return CoSited;
}

void PictureDescriptorRules::setDescriptorColorLevels(CDCIEssenceDescriptor& descriptor)
{
    // Computed even if the track has levels of its own, because `setLevel` also passes the
    // defaults on as the values that a specification requires. An absent depth becomes 0, which
    // leaves the track's depth in place.
    const CDCIData defaults = PictureTrackInfoHandler::constructDefaultCDCIData(
        *trackAtBitstreamDepth(descriptor.componentDepth().value_or(0)));
    const CDCIData found{std::nullopt, descriptor.blackRefLevel(), descriptor.whiteRefLevel(), descriptor.colorRange()};

    // Stays empty if no branch below applies, and then all three properties are cleared, including
    // those from the bitstream.
    CDCIData levels;
    if (m_track.m_cdciData && m_track.m_cdciData->hasColorLevels()) {
        levels = *m_track.m_cdciData;
    } else if (m_delivery.applyARDZDFConstraint()) {
        // Passing the defaults as if they were the input makes them win over the bitstream. If the
        // default is 16 and the bitstream says 20, 16 is written with a warning instead of 20
        // being refused.
        levels = defaults;
    } else if (insertsDefaultLevels()) {
        // Levels found in the bitstream are kept exactly as they are, without passing through
        // `setLevel`.
        if (found.hasColorLevels())
            return;
        levels = defaults;
    }

    // The member pointer picks the same field from the chosen levels, the bitstream's and the
    // defaults. A field that the chosen levels lack is cleared, even if the bitstream has it. With
    // a specification in force, a track level that differs from the default is refused.
    const auto setLevel = [&](Property<std::uint32_t>& property, const wchar_t* name, auto CDCIData::*level) {
        if (levels.*level)
            m_properties.setDescriptorOptionalProperty(property, name, levels.*level, found.*level, defaults.*level);
        else
            property.clear();
    };
    setLevel(descriptor.blackRefLevel, L"BlackRefLevel", &CDCIData::m_blackRefLevel);
    setLevel(descriptor.whiteRefLevel, L"WhiteReflevel", &CDCIData::m_whiteRefLevel);
    setLevel(descriptor.colorRange, L"ColorRange", &CDCIData::m_colorRange);
}

void PictureDescriptorRules::setDescriptorColorLevels(RGBAEssenceDescriptor& descriptor)
{
    // The component depth is not read from one property here, so the descriptor is first
    // translated into a track description that can be asked for it.
    PictureTrackInfo described;
    Vantrel::Op1a::MXFUtilities::fillDataFromRGBADescriptor(descriptor, described, false);
    const RGBAData defaults = PictureTrackInfoHandler::constructDefaultRGBAData(
        *trackAtBitstreamDepth(PictureTrackInfoHandler::componentDepth(described)));
    const RGBAData found{descriptor.componentMinRef(), descriptor.componentMaxRef(), descriptor.alphaMinRef(),
                         descriptor.alphaMaxRef()};

    // Unlike the CDCI levels, these are not held against a specification. Without levels in the
    // track and without the feature, all four properties are written empty.
    RGBAData levels;
    if (m_track.m_rgbaData && m_track.m_rgbaData->hasColorLevels())
        levels = *m_track.m_rgbaData;
    else if (insertsDefaultLevels())
        levels = found.hasColorLevels() ? found : defaults;

    descriptor.componentMinRef(levels.m_componentMinRef);
    descriptor.componentMaxRef(levels.m_componentMaxRef);
    descriptor.alphaMinRef(levels.m_alphaMinRef);
    descriptor.alphaMaxRef(levels.m_alphaMaxRef);
}

/// The depth is the one matter in which the bitstream wins over the input. A depth of 0 is unknown.
PictureTrackInfo_ptr PictureDescriptorRules::trackAtBitstreamDepth(std::uint32_t depth) const
{
    // Works on a clone that serves only to compute defaults; `m_track` keeps its own depth. If the
    // input says 8 bits and the bitstream 10, the defaults are those for 10 bits.
    PictureTrackInfo_ptr track = m_track.clone();
    if (depth == 0)
        return track;
    if (const std::uint32_t inputDepth = PictureTrackInfoHandler::componentDepth(m_track); inputDepth != depth) {
        m_properties.warn(
            KIV_TEXT(L"Input metadata reaching the MXFTargetProcessor indicates component depth is "
                     << inputDepth << L" bits, but inspection of the bitstream extracted component depth as being "
                     << depth << L" bits. Correcting metadata on the output to match the bitstream indication."));
    }
    // A track without compression data needs the structure created before it can hold the depth.
    if (!track->m_compressedData)
        track->m_compressedData.emplace();
    track->m_compressedData->m_componentDepth = depth;
    return track;
}

} // namespace Vantrel::Processors::Op1a
