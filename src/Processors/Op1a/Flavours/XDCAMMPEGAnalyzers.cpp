/*
 * Adapts the MPEG-2 picture analyser to XDCAM by rewriting the descriptor it produces. On each
 * customisation the base class goes first, then the container label, the coding label and the GOP
 * properties are replaced, so the values set here are the ones that stay. The two concrete
 * analysers differ only in the table of coding labels that they hand to `replaceCoding`. A coding
 * that matches no row of the table ends in an exception, so a stream of another profile is not
 * relabelled.
 */
#include "Processors/Op1a/Flavours/XDCAMMPEGAnalyzers.h"

#include "DataIO/ElementUnitSliceSource.h"
#include "Kiv/Assert.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/Media/Labels.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"

#include <Vantrel/Features.h>

namespace Vantrel::Processors::Op1a::MXFTargetProcessorXDCAM_Utilities {

namespace {

namespace Labels = Utilities::EssenceUtilities::Labels;
using MXF::SDK::Types::compareMasked;
using MXF::SDK::Types::UniversalLabel;

constexpr std::uint8_t separateFields = 1;
// These minimums are floors for the values written to the descriptor; a stream below them is not
// refused.
constexpr std::uint16_t minimumGOPAt2997 = 15;
constexpr std::uint16_t minimumGOP = 12;
constexpr std::uint16_t minimumBPictureCount = 2;

// A coding label belongs to a row when it equals `node` in the bits that `mask` selects; `longGOP`
// then takes its place.
struct CodingRow {
    UniversalLabel node;
    UniversalLabel mask;
    UniversalLabel longGOP;
};

constexpr CodingRow codings422[] = {
    {Labels::MPEG_2_422P_HL_NODE_UL, Labels::MPEG_2_422P_HL_CODING_UL_MASK, Labels::MPEG_2_422P_HL_Long_GOP_UL},
};

constexpr CodingRow codings420[] = {
    {Labels::MPEG_2_MP_HL_NODE_UL, Labels::MPEG_2_MP_HL_CODING_UL_MASK, Labels::MPEG_2_MP_HL_Long_GOP_UL},
    {Labels::MPEG_2_MP_H14_NODE_UL, Labels::MPEG_2_MP_H14_CODING_UL_MASK, Labels::MPEG_2_MP_H14_Long_GOP_UL},
};

/// Every GOP structure of the profile and level ends up as its long-GOP label.
template <std::size_t Count>
bool replaceCoding(const CodingRow (&rows)[Count], const UniversalLabel& coding,
                   Structural::MPEG2VideoDescriptor& descriptor)
{
    // The first matching row wins, and without a match the descriptor is left as it was, so the
    // caller can still report the label it found.
    for (const CodingRow& row : rows) {
        if (compareMasked(coding, row.node, row.mask)) {
            descriptor.pictureEssenceCoding(row.longGOP);
            return true;
        }
    }
    return false;
}

} // namespace

XDCAMMPEGAnalyzer::XDCAMMPEGAnalyzer(Vantrel::DataIO::ElementUnitSource_ptr source, PictureTrackInfo_const_ptr track,
                                     PredictiveMetadataSerializationListener& listener, const ConstraintFlags& flags)
    : PredictiveEssenceAnalyzerCustomizer(std::make_shared<DataIO::ElementUnitSliceSource>(std::move(source)),
                                          std::move(track), listener, flags, false, std::uint8_t{0xE0})
{
    // RDD 9 forbids a sequence end code.
    if ((flags.m_smpteRdd9 || flags.m_sonyXdcam) &&
        Utilities::isFeatureActive(Utilities::Features::RDD9_ENFORCE_SEQUENCE_ENCODE_ABSENCE))
        forceNoSequenceEndCode(true);
}

void XDCAMMPEGAnalyzer::customizeSpecificDescriptor(Structural::FileDescriptor& descriptor)
{
    // The base class has to run first: the steps below overwrite part of what it may have set.
    PredictiveEssenceAnalyzerCustomizer::customizeSpecificDescriptor(descriptor);
    // The cast gives null for a descriptor of another kind, which the next check turns into
    // `InvalidFormat`.
    auto* const video = dynamic_cast<Structural::MPEG2VideoDescriptor*>(&descriptor);
    KIV_ENFORCE(video != nullptr, InvalidFormat,
                L"Trying to write as XDCAMHD content that is not compatible. No MPEG 2 track found.");
    updateVideoDescriptor(*video);
}

void XDCAMMPEGAnalyzer::updateVideoDescriptor(Structural::MPEG2VideoDescriptor& descriptor)
{
    // Under this constraint a missing frame layout is refused just like a wrong one, and both
    // before this method changes the descriptor.
    if (customizer().applyARDZDFHDFConstraint()) {
        const std::optional<std::uint8_t> layout = descriptor.frameLayout();
        if (!layout) {
            KIV_THROW(InvalidFormat, L"Value of 'null' for property 'FrameLayout' indicated in the bit stream is not "
                                     L"compliant with the ARD_ZDF_HDF specification.");
        }
        if (*layout != separateFields) {
            KIV_THROW(InvalidFormat, L"Value of '" << unsigned{*layout}
                                                   << L"' for property 'FrameLayout' indicated in the bit stream is "
                                                      L"not compliant with the ARD_ZDF_HDF specification.");
        }
    }

    descriptor.essenceContainer(Labels::MPEG_ES_VIDEO_SID_0_CONTAINER_UL);
    // This is a copy, so the label passed on stays intact while the descriptor's own label is
    // being replaced.
    const std::optional<UniversalLabel> coding = descriptor.pictureEssenceCoding();
    KIV_ENFORCE(coding.has_value(), InvalidElement, L"Picture Essence Coding UL does not exist.");
    updateDescriptorPictureEssenceCoding(*coding, descriptor);

    // Before the analyser is done, the GOP figures describe only the part of the stream read so
    // far, and pictures still to come could contradict them; they are therefore cleared instead of
    // written.
    if (done()) {
        const std::uint16_t gop = descriptor.maxGOP().value_or(0);
        const std::optional<Rational32> rate = descriptor.sampleRate();
        // At 30000/1001 a longest GOP of 12 is raised to 15, while at 25/1 it stays 12. A missing
        // value counts as 0 and so becomes the minimum, and a larger one is kept.
        const std::uint16_t minimum = rate && rate->numerator() == 30000 ? minimumGOPAt2997 : minimumGOP;
        if (gop < minimum)
            descriptor.maxGOP(minimum);
        if (descriptor.bPictureCount().value_or(0) < minimumBPictureCount)
            descriptor.bPictureCount(minimumBPictureCount);
    } else {
        descriptor.singleSequence(std::nullopt);
        descriptor.constantBFrames(std::nullopt);
        descriptor.closedGOP(std::nullopt);
        descriptor.identicalGOP(std::nullopt);
        descriptor.maxGOP(std::nullopt);
        descriptor.bPictureCount(std::nullopt);
    }
}

void XDCAMHD422Analyzer::updateDescriptorPictureEssenceCoding(const UniversalLabel& coding,
                                                              Structural::MPEG2VideoDescriptor& descriptor)
{
    if (!replaceCoding(codings422, coding, descriptor)) {
        KIV_THROW(NotImplemented, L"Invalid MPEG-2 Essence Encoding UL value of "
                                      << coding.toString() << L" but XDCAM HD 422 was expected.");
    }
}

void XDCAM420Analyzer::updateDescriptorPictureEssenceCoding(const UniversalLabel& coding,
                                                            Structural::MPEG2VideoDescriptor& descriptor)
{
    // Both levels of the main profile are accepted, and each keeps its own level in the new label.
    if (!replaceCoding(codings420, coding, descriptor))
        KIV_THROW(NotImplemented, L"Invalid MPEG-2 Essence Encoding UL value of " << coding.toString()
                                                                                  << L" but XDCAM 420 was expected.");
}

} // namespace Vantrel::Processors::Op1a::MXFTargetProcessorXDCAM_Utilities
