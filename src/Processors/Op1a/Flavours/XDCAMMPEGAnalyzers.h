#pragma once

#include "DataIO/ElementUnitSource.h"
#include "Processors/Op1a/Flavours/PredictiveEssenceAnalyzerCustomizer.h"
#include "platform/MXF/Essence/Picture/MPEG2VideoEssenceAnalyzer.h"

// The MPEG-2 picture analysers of XDCAM files: the descriptor that RDD 9 readers expect.
namespace Vantrel::Processors::Op1a::MXFTargetProcessorXDCAM_Utilities {

/// Frame-wrapped elementary-stream container, a long-GOP coding label, and GOP properties only once they are final.
class XDCAMMPEGAnalyzer : public PredictiveEssenceAnalyzerCustomizer<
                              MXF::SDK::GenericContainer::MPEG::MPEG2Video::MPEG2VideoEssenceAnalyzer> {
public:
    XDCAMMPEGAnalyzer(Vantrel::DataIO::ElementUnitSource_ptr source, PictureTrackInfo_const_ptr track,
                      PredictiveMetadataSerializationListener& listener, const ConstraintFlags& flags);

protected:
    void customizeSpecificDescriptor(Structural::FileDescriptor& descriptor) override;

    /// Replaces the coding label of the stream by the long-GOP one of its profile and level.
    virtual void updateDescriptorPictureEssenceCoding(const MXF::SDK::Types::UniversalLabel& coding,
                                                      Structural::MPEG2VideoDescriptor& descriptor) = 0;

private:
    void updateVideoDescriptor(Structural::MPEG2VideoDescriptor& descriptor);
};

/// 4:2:2P@HL.
class XDCAMHD422Analyzer final : public XDCAMMPEGAnalyzer {
public:
    using XDCAMMPEGAnalyzer::XDCAMMPEGAnalyzer;

protected:
    void updateDescriptorPictureEssenceCoding(const MXF::SDK::Types::UniversalLabel& coding,
                                              Structural::MPEG2VideoDescriptor& descriptor) override;
};

/// MP@HL and MP@H-14.
class XDCAM420Analyzer final : public XDCAMMPEGAnalyzer {
public:
    using XDCAMMPEGAnalyzer::XDCAMMPEGAnalyzer;

protected:
    void updateDescriptorPictureEssenceCoding(const MXF::SDK::Types::UniversalLabel& coding,
                                              Structural::MPEG2VideoDescriptor& descriptor) override;
};

} // namespace Vantrel::Processors::Op1a::MXFTargetProcessorXDCAM_Utilities
