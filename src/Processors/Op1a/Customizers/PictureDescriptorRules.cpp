/*
 * Runs the picture rules over one descriptor in a fixed sequence: geometry, coding details, colour
 * and alpha, then the profile of the delivery specification. The rules share their state through
 * the descriptor itself, which is changed in place, so a track refused halfway leaves it partly
 * changed.
 */
#include "Processors/Op1a/Customizers/PictureDescriptorRules.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Utilities/Media/AVCIntraUtils.h"

namespace Vantrel::Processors::Op1a {

using namespace Structural;
using MXF::SDK::Types::UniversalLabel;

void PictureDescriptorRules::apply()
{
    setDescriptorRectangles();
    setVideoLineMap();
    if (Utilities::AVCIntraUtils::hasSonyXAVCIntra4KBitRate(m_track))
        setDescriptorXAVCIntra4kMaxBitRate();
    setAspectRatio();
    // The cuts are appended rather than assigned, and the format descriptor is normalised from
    // what is found, so a later pass must not feed on the results of the first.
    if (m_firstPass) {
        setActiveFormatDescriptor();
        for (const UniversalLabel& cut : m_track.m_alternativeCenterCuts)
            m_descriptor.appendAlternativeCenterCut(cut);
    }
    setColorDescription();
    setDescriptorFrameLayout();
    setDescriptorFieldDominance();
    setAlpha();

    // The siting and level rules need the concrete type; a descriptor that is neither CDCI nor
    // RGBA skips them.
    if (auto* cdci = dynamic_cast<CDCIEssenceDescriptor*>(&m_descriptor)) {
        setDescriptorColorSiting(*cdci);
        setDescriptorColorLevels(*cdci);
    } else if (auto* rgba = dynamic_cast<RGBAEssenceDescriptor*>(&m_descriptor)) {
        setDescriptorColorLevels(*rgba);
    }

    // The constraints are tested separately, so a delivery with several of them goes through the
    // checks of each.
    if (m_delivery.applyARDZDFHDFConstraint()) {
        setDescriptorSignalStandardForHDFAndRDD9();
        applyARDZDFProfile();
    }
    if (m_delivery.applyARDZDFSDFConstraint()) {
        setDescriptorSignalStandardForSDF();
        applyARDZDFProfile();
    }
    if (m_delivery.applySMPTERDD9Constraint()) {
        setDescriptorSignalStandardForHDFAndRDD9();
        applyRDD9Profile();
    }
    if (PictureTrackInfoHandler::isD10Compatible(m_track))
        setD10CodingLabel();
}

void PictureDescriptorRules::setDescriptorXAVCIntra4kMaxBitRate()
{
    // The rate is that of one of the XAVC classes, all of which fit 32 bits.
    for (AVCSubDescriptor* avc : m_descriptor.linkedSubDescriptors.ofClass<AVCSubDescriptor>())
        avc->avcMaximumBitrate(static_cast<std::uint32_t>(m_track.m_maxBitRate));
}

void PictureDescriptorRules::setAlpha()
{
    if (m_track.m_alphaTransparency)
        m_descriptor.alphaTransparency(m_track.m_alphaTransparency);
    // Only an explicit true is refused.
    KIV_ENFORCE(m_track.m_alphaPremultiplied != true, InvalidFormat,
                L"Cannot write essence that has alpha pre-multiplied into MXF container.");
}

/// A label that names only the profile and level is made to say "I-frame only" as well.
void PictureDescriptorRules::setD10CodingLabel()
{
    constexpr std::size_t constraintByte = 14;
    constexpr std::uint8_t intraFrameOnly = 0x02;
    constexpr std::uint8_t registryVersion = 0x03;

    // This is a copy, so the changed label has to be written back below.
    std::optional<UniversalLabel> label = m_descriptor.pictureEssenceCoding();
    // A label whose byte is already set is left alone. After one run the byte is 0x02, so a second
    // run changes nothing.
    if (!label || (*label)[constraintByte] != 0)
        return;
    (*label)[UniversalLabel::versionByte] = registryVersion;
    (*label)[constraintByte] = intraFrameOnly;
    m_descriptor.pictureEssenceCoding(label);
}

} // namespace Vantrel::Processors::Op1a
