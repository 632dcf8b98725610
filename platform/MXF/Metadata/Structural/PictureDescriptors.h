#pragma once

#include "platform/MXF/Metadata/Structural/Descriptors.h"

namespace MXF::SDK::Metadata::Structural {

/// Pictures of any coding (ST 377-1, F.4.1; the active area and the centre cuts are those of ST 2067-2).
class GenericPictureEssenceDescriptor : public FileDescriptor {
public:
    static constexpr std::string_view symbol = "PictureDescriptor";
    using FileDescriptor::FileDescriptor;

    Property<std::uint8_t> signalStandard{this, "SignalStandard"};
    Property<std::uint8_t> frameLayout{this, "FrameLayout"};
    Property<std::uint32_t> storedWidth{this, "StoredWidth"};
    Property<std::uint32_t> storedHeight{this, "StoredHeight"};
    Property<std::int32_t> storedF2Offset{this, "StoredF2Offset"};
    Property<std::uint32_t> sampledWidth{this, "SampledWidth"};
    Property<std::uint32_t> sampledHeight{this, "SampledHeight"};
    Property<std::int32_t> sampledXOffset{this, "SampledXOffset"};
    Property<std::int32_t> sampledYOffset{this, "SampledYOffset"};
    Property<std::uint32_t> displayWidth{this, "DisplayWidth"};
    Property<std::uint32_t> displayHeight{this, "DisplayHeight"};
    Property<std::int32_t> displayXOffset{this, "DisplayXOffset"};
    Property<std::int32_t> displayYOffset{this, "DisplayYOffset"};
    Property<std::int32_t> displayF2Offset{this, "DisplayF2Offset"};
    Property<std::uint32_t> activeWidth{this, "ActiveWidth"};
    Property<std::uint32_t> activeHeight{this, "ActiveHeight"};
    Property<std::uint32_t> activeXOffset{this, "ActiveXOffset"};
    Property<std::uint32_t> activeYOffset{this, "ActiveYOffset"};
    Property<Templates::Rational32, AspectRatioCoding> aspectRatio{this, "ImageAspectRatio"};
    Property<std::uint8_t> activeFormatDescriptor{this, "ActiveFormatDescriptor"};
    ArrayProperty<Types::UniversalLabel> alternativeCenterCuts{this, "AlternativeCenterCuts"};
    ArrayProperty<std::int32_t> videoLineMap{this, "VideoLineMap"};
    Property<std::uint8_t> alphaTransparency{this, "AlphaTransparency"};
    Property<Types::UniversalLabel> captureGamma{this, "TransferCharacteristic"};
    Property<Types::UniversalLabel> codingEquations{this, "CodingEquations"};
    Property<Types::UniversalLabel> colorPrimaries{this, "ColorPrimaries"};
    Property<std::uint32_t> imageAlignmentOffset{this, "ImageAlignmentFactor"};
    Property<std::uint32_t> imageStartOffset{this, "ImageStartOffset"};
    Property<std::uint32_t> imageEndOffset{this, "ImageEndOffset"};
    Property<std::uint8_t> fieldDominance{this, "FieldDominance"};
    Property<Types::UniversalLabel> pictureEssenceCoding{this, "PictureCompression"};
    Property<Types::BoundsBox> zuvoSourceBox{this, "ZuvoSourceBox"};
    Property<Types::BoundsBox> zuvoEssenceBox{this, "ZuvoEssenceBox"};
    Property<Types::BoundsBox> zuvoValidBox{this, "ZuvoValidBox"};
    Property<bool> zuvoAlphaPremultiplied{this, "ZuvoAlphaPremultiplied"};
    Property<std::uint32_t> zuvoVCID{this, "ZuvoVCID"};

    void appendAlternativeCenterCut(const Types::UniversalLabel& label) { alternativeCenterCuts.append(label); }
};

/// Pictures of luma and colour-difference components.
class CDCIEssenceDescriptor : public GenericPictureEssenceDescriptor {
public:
    static constexpr std::string_view symbol = "CDCIDescriptor";
    using GenericPictureEssenceDescriptor::GenericPictureEssenceDescriptor;

    Property<std::uint32_t> componentDepth{this, "ComponentDepth"};
    Property<std::uint32_t> horizontalSubsampling{this, "HorizontalSubsampling"};
    Property<std::uint32_t> verticalSubsampling{this, "VerticalSubsampling"};
    Property<std::uint8_t> colorSiting{this, "ColorSiting"};
    Property<bool> reversedByteOrder{this, "ReversedByteOrder"};
    Property<std::int16_t> paddingBits{this, "PaddingBits"};
    Property<std::uint32_t> alphaSampleDepth{this, "AlphaSampleDepth"};
    Property<std::uint32_t> blackRefLevel{this, "BlackRefLevel"};
    Property<std::uint32_t> whiteRefLevel{this, "WhiteRefLevel"};
    Property<std::uint32_t> colorRange{this, "ColorRange"};
};

/// Pictures whose components all have the full resolution.
class RGBAEssenceDescriptor : public GenericPictureEssenceDescriptor {
public:
    static constexpr std::string_view symbol = "RGBADescriptor";
    using GenericPictureEssenceDescriptor::GenericPictureEssenceDescriptor;

    Property<std::uint32_t> componentMaxRef{this, "ComponentMaxRef"};
    Property<std::uint32_t> componentMinRef{this, "ComponentMinRef"};
    Property<std::uint32_t> alphaMaxRef{this, "AlphaMaxRef"};
    Property<std::uint32_t> alphaMinRef{this, "AlphaMinRef"};
    Property<std::uint8_t> scanningDirection{this, "ScanningDirection"};
    Property<Types::RGBALayout> pixelLayout{this, "PixelLayout"};
    Property<Types::DataStream> palette{this, "Palette"};
    Property<Types::RGBALayout> paletteLayout{this, "PaletteLayout"};
};

/// MPEG video (ST 381-2).
class MPEG2VideoDescriptor : public CDCIEssenceDescriptor {
public:
    static constexpr std::string_view symbol = "MPEGVideoDescriptor";
    using CDCIEssenceDescriptor::CDCIEssenceDescriptor;

    Property<bool> singleSequence{this, "SingleSequence"};
    Property<bool> constantBFrames{this, "ConstantBPictureCount"};
    Property<std::uint8_t> codedContentType{this, "CodedContentScanning"};
    Property<bool> lowDelay{this, "LowDelay"};
    Property<bool> closedGOP{this, "ClosedGOP"};
    Property<bool> identicalGOP{this, "IdenticalGOP"};
    Property<std::uint16_t> maxGOP{this, "MaxGOP"};
    Property<std::uint16_t> bPictureCount{this, "MaxBPictureCount"};
    Property<std::uint32_t> bitRate{this, "BitRate"};
    Property<std::uint8_t> profileAndLevel{this, "ProfileAndLevel"};
};

/// AVC video (ST 381-3).
class AVCSubDescriptor : public SubDescriptor {
public:
    static constexpr std::string_view symbol = "AVCSubDescriptor";
    using SubDescriptor::SubDescriptor;

    Property<std::uint8_t> avcDecodingDelay{this, "AVCDecodingDelay"};
    Property<bool> avcConstantBPictureFlag{this, "AVCConstantBPictureFlag"};
    Property<std::uint8_t> avcCodedContentKind{this, "AVCCodedContentKind"};
    Property<bool> avcClosedGOPIndicator{this, "AVCClosedGOPIndicator"};
    Property<bool> avcIdenticalGOPIndicator{this, "AVCIdenticalGOPIndicator"};
    Property<std::uint16_t> avcMaximumGOPSize{this, "AVCMaximumGOPSize"};
    Property<std::uint16_t> avcMaximumBPictureCount{this, "AVCMaximumBPictureCount"};
    Property<std::uint32_t> avcMaximumBitrate{this, "AVCMaximumBitRate"};
    Property<std::uint32_t> avcAverageBitrate{this, "AVCAverageBitRate"};
    Property<std::uint8_t> avcProfile{this, "AVCProfile"};
    Property<std::uint8_t> avcProfileConstraint{this, "AVCProfileConstraint"};
    Property<std::uint8_t> avcLevel{this, "AVCLevel"};
    Property<std::uint8_t> avcMaximumRefFrames{this, "AVCMaximumRefFrames"};
    Property<std::uint8_t> avcSequenceParameterSetFlag{this, "AVCSequenceParameterSetFlag"};
    Property<std::uint8_t> avcPictureParameterSetFlag{this, "AVCPictureParameterSetFlag"};
    Property<std::uint16_t> zuvoSliceCount{this, "ZuvoAVCSliceCount"};
};

/// The main header of JPEG 2000 codestreams (ST 422).
class JPEG2000PictureSubDescriptor : public SubDescriptor {
public:
    static constexpr std::string_view symbol = "JPEG2000SubDescriptor";
    using SubDescriptor::SubDescriptor;

    Property<std::uint16_t> rsiz{this, "Rsiz"};
    Property<std::uint32_t> xsiz{this, "Xsiz"};
    Property<std::uint32_t> ysiz{this, "Ysiz"};
    Property<std::uint32_t> xOsiz{this, "XOsiz"};
    Property<std::uint32_t> yOsiz{this, "YOsiz"};
    Property<std::uint32_t> xTsiz{this, "XTsiz"};
    Property<std::uint32_t> yTsiz{this, "YTsiz"};
    Property<std::uint32_t> xTOsiz{this, "XTOsiz"};
    Property<std::uint32_t> yTOsiz{this, "YTOsiz"};
    Property<std::uint16_t> csiz{this, "Csiz"};
    ArrayProperty<Types::J2KComponentSizing> pictureComponentSizing{this, "PictureComponentSizing"};
    Property<Types::DataStream> codingStyleDefault{this, "CodingStyleDefault"};
    Property<Types::DataStream> quantizationDefault{this, "QuantizationDefault"};
    Property<Types::RGBALayout> j2cLayout{this, "J2CLayout"};
};

} // namespace MXF::SDK::Metadata::Structural
