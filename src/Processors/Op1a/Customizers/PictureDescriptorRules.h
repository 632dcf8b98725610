/*
 * Declares the rule set that fits one picture descriptor to its input track and delivery
 * constraints. The constructor only binds the parties, and apply() does the work through the
 * private rules, which pass results to each other by way of the descriptor.
 */
#pragma once

#include "Model/PictureTrackInfo.h"
#include "Processors/Op1a/Customizers/DescriptorPropertyCustomizer.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"

namespace Vantrel::Processors::Op1a {

/// One pass of the picture rules over a descriptor. Each group of rules has a source of its own.
class PictureDescriptorRules {
public:
    // The delivery, track and descriptor are kept by reference, so they must outlive this object.
    PictureDescriptorRules(const AnalyzerCustomizerImpl& delivery, const PictureTrackInfo& track,
                           Structural::GenericPictureEssenceDescriptor& descriptor, bool firstPass)
        : m_delivery(delivery), m_track(track), m_descriptor(descriptor), m_properties(delivery, firstPass),
          m_firstPass(firstPass)
    {
    }

    /// The order matters: later rules see what earlier ones wrote.
    void apply();

private:
    void setDescriptorXAVCIntra4kMaxBitRate();
    void setAlpha();
    void setD10CodingLabel();

    // Geometry
    void setDescriptorRectangles();
    // Called by setDescriptorRectangles(), as is setField2Offsets(), and not by apply() itself.
    void setActiveArea();
    void setField2Offsets();
    void setVideoLineMap();
    void setAspectRatio();
    void setActiveFormatDescriptor();
    void setDescriptorFrameLayout();
    void setDescriptorFieldDominance();
    // Answers from the descriptor's frame layout at the time of the call, so the answer can change
    // once setDescriptorFrameLayout() has run.
    bool isProgressive() const;

    // Colour
    void setColorDescription();
    void dropContradictedColorLabels();
    void setTransferCharacteristic();
    void setDescriptorColorSiting(Structural::CDCIEssenceDescriptor& descriptor);
    std::optional<std::uint8_t> defaultColorSiting() const;
    std::uint8_t colorSitingForRDD9(std::uint8_t siting) const;
    std::uint8_t colorSitingForARDZDF(std::uint8_t siting) const;
    void setDescriptorColorLevels(Structural::CDCIEssenceDescriptor& descriptor);
    void setDescriptorColorLevels(Structural::RGBAEssenceDescriptor& descriptor);
    PictureTrackInfo_ptr trackAtBitstreamDepth(std::uint32_t depth) const;

    // The profiles of the delivery specifications
    void applyARDZDFProfile();
    void applyRDD9Profile();
    void setDescriptorSignalStandardForHDFAndRDD9();
    void setDescriptorSignalStandardForSDF();

    const AnalyzerCustomizerImpl& m_delivery;
    const PictureTrackInfo& m_track;
    // The one party that the rules modify.
    Structural::GenericPictureEssenceDescriptor& m_descriptor;
    // Declared before m_firstPass and so initialised before it, which is why the constructor
    // passes its parameter here and not the member.
    const DescriptorPropertyCustomizer m_properties;
    const bool m_firstPass;
};

} // namespace Vantrel::Processors::Op1a
