/*
 * Writes JPEG 2000 pictures in one of two manners, as an IMF track file or as a file of regular
 * partitions, chosen by applyIMFConstraints. The track's encoding and colour model give a colour
 * space, its scan gives the wrapping, and an analyser is built from both. Under IMF the track is
 * validated as soon as the analyser exists, the descriptors later, when the analyser's descriptor
 * hook runs. That hook first brings values that merely restate a default into the required form,
 * throws on other values, and then validates the result.
 */
#include "Processors/Op1a/Flavours/MXFTargetProcessorJ2K.h"

#include "DataIO/ElementUnitSliceSource.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "IMF/Validation/IMFApplication2EValidator.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Processors/Op1a/Customizers/PictureAnalyzerCustomizer.h"
#include "platform/MXF/Essence/Picture/JPEG2000EssenceAnalyzer.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "platform/MXF/Writing/Creator.h"

#include <algorithm>

namespace Vantrel::Processors::Op1a {

namespace {

using MXF::SDK::GenericContainer::JPEG2000::JPEG2000EssenceAnalyzer;
using ColorSpace = JPEG2000EssenceAnalyzer::ColorSpace;
using WrappingScheme = JPEG2000EssenceAnalyzer::WrappingScheme;
using RGBALayout = MXF::SDK::Types::RGBALayout;

// At 24 edit units a second a partition lasts 20 seconds. Used only outside IMF.
constexpr std::int64_t editUnitsPerPartition = 480;

/// How the codestreams of a profile code their colour. Nothing else in them tells the analyser.
enum class ProfileColor { Undefined, DigitalCinema, FromColorModel, YCbCr };

struct ProfileColorRow {
    PictureTrackInfo::PictureEssenceEncoding encoding;
    ProfileColor color;
};

// An encoding without a row is refused by colorspaceForGivenOP, so a new profile needs a row here
// before it can be written.
constexpr ProfileColorRow profileColors[] = {
    {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_J2K_UNDEFINED, ProfileColor::Undefined},
    {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_J2K_DIGITAL_CINEMA, ProfileColor::DigitalCinema},
    {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_J2K_UNDEFINED_DIGITAL_CINEMA, ProfileColor::DigitalCinema},
    {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_J2K_AMD_2K_DIGITAL_CINEMA, ProfileColor::DigitalCinema},
    {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_J2K_AMD_4K_DIGITAL_CINEMA, ProfileColor::DigitalCinema},
    {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_2K_LOSSY, ProfileColor::FromColorModel},
    {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_4K_LOSSY, ProfileColor::FromColorModel},
    {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_8K_LOSSY, ProfileColor::FromColorModel},
    {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_2K_REVERSIBLE, ProfileColor::FromColorModel},
    {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_4K_REVERSIBLE, ProfileColor::FromColorModel},
    {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_8K_REVERSIBLE, ProfileColor::FromColorModel},
    {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_J2K_HD, ProfileColor::YCbCr},
    {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_J2K_SD, ProfileColor::YCbCr},
};

// A colour model and the codes of its three components, in the order in which the layout lists
// them.
struct LayoutRow {
    ColorModel model;
    std::uint8_t codes[3];
};

// The component codes of ST 377-1's RGBALayout; those of XYZ are 0xD8 to 0xDA.
constexpr LayoutRow j2cLayouts[] = {
    {COLORMODEL_RGB, {'R', 'G', 'B'}},
    {COLORMODEL_YUV, {'Y', 'U', 'V'}},
    {COLORMODEL_XYZ, {0xD8, 0xD9, 0xDA}},
};

// The colour model counts only for the IMF profiles and the undefined one: there RGB gives RGB and
// any other model YCbCr. A digital cinema profile gives XYZ and an HD or SD profile YCbCr,
// whatever the model says.
ColorSpace colorspaceForGivenOP(const PictureTrackInfo& track)
{
    const auto row = std::ranges::find(profileColors, track.m_pictureEssenceEncoding, &ProfileColorRow::encoding);
    KIV_ENFORCE(row != std::end(profileColors), InvalidFormat,
                L"Unexpected picture essence encoding received in MXFTargetProcessorJ2K");
    switch (row->color) {
    case ProfileColor::DigitalCinema: return ColorSpace::XYZ;
    case ProfileColor::YCbCr: return ColorSpace::YCbCr;
    case ProfileColor::Undefined:
        // An undefined profile is accepted, but with a warning, because its colour space is then
        // inferred from the colour model and not stated by the profile.
        VANTREL_LOG_WARN(L"Undefined J2K profile received in MXFTargetProcessorJ2K input. Defining colorspace for "
                         L"analyzer based on color subsampling as in IMF.");
        [[fallthrough]];
    case ProfileColor::FromColorModel: break;
    }
    return PictureTrackInfoHandler::colorModel(track) == COLORMODEL_RGB ? ColorSpace::RGB : ColorSpace::YCbCr;
}

RGBALayout j2cLayoutOf(ColorModel model, std::uint8_t depth)
{
    const auto row = std::ranges::find(j2cLayouts, model, &LayoutRow::model);
    // Stops a model without a row before the end of the table would be read as one.
    KIV_ENFORCE(row != std::end(j2cLayouts), InvalidFormat,
                L"ColorModel '" << Kiv::Basic::enumToWString(model)
                                << L"' is not supported for IMF Track File wrapping.");
    // Every component gets the same depth: RGB at 10 bits sets entries 0 to 2 to R, G and B with
    // 10 each. Further entries stay as the layout was constructed.
    RGBALayout layout;
    for (std::size_t i = 0; i < std::size(row->codes); ++i)
        layout.set(i, row->codes[i], depth);
    return layout;
}

/// Chooses the analyser's colour space and wrapping from the track, and holds an IMF track file to ST 2067-20.
class J2KAnalyzerCustomizer final : public PictureAnalyzerCustomizer<JPEG2000EssenceAnalyzer> {
public:
    using PictureAnalyzerCustomizer::PictureAnalyzerCustomizer;

    // Called by the target once the analyser is built, and only under IMF; it looks at the track
    // alone, as no descriptor is needed for it.
    void validateTrack() const { m_validator.validatePictureTrackInfo(*pictureTrackInfo()); }

private:
    void customizePictureDescriptor(Structural::GenericPictureEssenceDescriptor& descriptor) override
    {
        // The base class goes first, so that the IMF rules act on what it has set; without IMF its
        // result stands as it is.
        PictureAnalyzerCustomizer::customizePictureDescriptor(descriptor);
        if (!customizer().applyIMFConstraint())
            return;

        // Both casts look at the same descriptor. The corrections below must precede the
        // validation, or the validator would see values that are about to be changed or removed.
        auto* const cdci = dynamic_cast<Structural::CDCIEssenceDescriptor*>(&descriptor);
        if (auto* const rgba = dynamic_cast<Structural::RGBAEssenceDescriptor*>(&descriptor))
            customizeRGBADescriptor(*rgba);
        else if (cdci)
            customizeCDCIDescriptor(*cdci);

        // Absent and 0 both pass, and the item is then cleared, so that an explicit 0 does not
        // reach the file. Any other offset throws.
        KIV_ENFORCE(descriptor.storedF2Offset().value_or(0) == 0, InvalidValue,
                    L"GenericPictureEssenceDescriptor StoredF2Offset shall not be present per SMPTE ST 2067-20:2016, "
                    L"6.1.2.1.1.");
        descriptor.storedF2Offset(std::nullopt);
        // A descriptor of neither kind has skipped both corrections above and is refused at the
        // end of this chain.
        if (cdci)
            m_validator.validateCDCIEssenceDescriptor(*cdci);
        else if (const auto* rgba = dynamic_cast<const Structural::RGBAEssenceDescriptor*>(&descriptor))
            m_validator.validateRGBAEssenceDescriptor(*rgba);
        else
            KIV_THROW(InvalidFormat, L"The JPEG 2000 picture descriptor of an IMF track file must be a CDCI or an RGBA "
                                     L"descriptor.");

        // The sub-descriptor is completed only after the main descriptor has passed its
        // validation.
        customizeSubDescriptor(descriptor);
    }

    static void customizeRGBADescriptor(Structural::RGBAEssenceDescriptor& descriptor)
    {
        // This item must be present, unlike those of the CDCI descriptor, which must be absent. A
        // missing direction counts as 0 in the check and is then written as 0; a direction of 1
        // throws.
        const std::optional<std::uint8_t> direction = descriptor.scanningDirection();
        KIV_ENFORCE(direction.value_or(0) == 0, InvalidValue,
                    L"RGBAEssenceDescriptor ScanningDirection shall be present and equal to '0' per SMPTE ST "
                    L"2067-20:2016, 6.1.2.2.1.");
        if (!direction) {
            VANTREL_LOG_WARN(L"RGBAEssenceDescriptor does not signal ScanningDirection. In order to be compatible "
                             L"with section 6.1.2.2.1 SMPTE ST 2067-20:2016, setting it to the default value.");
            descriptor.scanningDirection(0);
        }
    }

    // Three items have to express their default by being absent. Each is handled alike: absent is
    // left alone, an explicit default is removed with a warning, and any other value throws
    // because removing it would change what the descriptor says. Padding bits of 0 are thus
    // removed, while 8 ends the writing.
    static void customizeCDCIDescriptor(Structural::CDCIEssenceDescriptor& descriptor)
    {
        constexpr const wchar_t* clause = L"Table 11, section 6.1.2.3.1 @ SMPTE ST 2067-20:2016";
        if (const std::optional<bool> reversed = descriptor.reversedByteOrder()) {
            KIV_ENFORCE(!*reversed, InvalidValue,
                        L"CDCIEssenceDescriptor ReversedByteOrder shall be absent, thus meaning false per "
                            << clause << L". Essence parsing indicates it is 'true'.");
            VANTREL_LOG_WARN(L"CDCIEssenceDescriptor signals ReversedByteOrder as false. In order to be compatible "
                             L"with "
                             << clause << L", removing it from the descriptor.");
            descriptor.reversedByteOrder(std::nullopt);
        }
        if (const std::optional<std::int16_t> padding = descriptor.paddingBits()) {
            KIV_ENFORCE(*padding == 0, InvalidValue,
                        L"CDCIEssenceDescriptor PaddingBits shall be absent, thus meaning 0 per " << clause << L".");
            VANTREL_LOG_WARN(L"CDCIEssenceDescriptor signals PaddingBits as 0. In order to be compatible with "
                             << clause << L", removing it from the descriptor.");
            descriptor.paddingBits(std::nullopt);
        }
        if (const std::optional<std::uint32_t> alpha = descriptor.alphaSampleDepth()) {
            KIV_ENFORCE(*alpha == 0, InvalidValue,
                        L"CDCIEssenceDescriptor AlphaSampleDepth shall be absent, thus meaning 0 per " << clause
                                                                                                       << L".");
            VANTREL_LOG_WARN(L"CDCIEssenceDescriptor signals AlphaSampleDepth as 0. In order to be compatible with "
                             << clause << L", removing it from the descriptor.");
            descriptor.alphaSampleDepth(std::nullopt);
        }
    }

    void customizeSubDescriptor(Structural::GenericPictureEssenceDescriptor& descriptor) const
    {
        // The count is tested first, so that entry 0 is asked for only if there is one. Only that
        // entry is considered: a first sub-descriptor of another type ends in the same error as
        // none at all.
        auto* const subDescriptor =
            descriptor.linkedSubDescriptorsCount() == 0
                ? nullptr
                : dynamic_cast<Structural::JPEG2000PictureSubDescriptor*>(descriptor.linkedSubDescriptor(0));
        KIV_ENFORCE(subDescriptor != nullptr, InvalidFormat,
                    L"The JPEG 2000 picture descriptor of an IMF track file has no JPEG 2000 sub-descriptor.");

        const PictureTrackInfo& track = *pictureTrackInfo();
        const auto depth = static_cast<std::uint8_t>(PictureTrackInfoHandler::componentDepth(track));
        // The depth goes into every component of the layout, so a track that gives none cannot be
        // described.
        KIV_ENFORCE(depth != 0, InvalidFormat,
                    L"J2K essence having ComponentDepth = 0 is not supported for wrapping IMF Track File.");
        const ColorModel model = PictureTrackInfoHandler::colorModel(track);
        // The layout is set before the validation, which is given the same model and depth that
        // the layout was made from.
        subDescriptor->j2cLayout(j2cLayoutOf(model, depth));
        m_validator.validateJPEG2000PictureSubDescriptor(*subDescriptor, model, depth);
    }

    // One validator serves the track, the picture descriptor and the sub-descriptor.
    IMF::IMFApplication2EValidator m_validator;
};

} // namespace

void MXFTargetProcessorJ2K::preCheckSetupParameters()
{
    // The limits of the generic target hold here too and are checked first; the single picture
    // track is an added demand, which refuses none as well as two.
    MXFTargetProcessor::preCheckSetupParameters();
    KIV_ENFORCE(AssetInfoHandler::pictureTracksCount(*getAssetInfo()) == 1, InvalidFormat,
                L"MXFTargetProcessorJ2K requires one picture track.");
}

MXFTargetProcessor::IndexTableGeneration MXFTargetProcessorJ2K::getFooterIndexStrategy() const
{
    // Outside IMF the footer carries the complete index; under IMF it carries none.
    return applyIMFConstraints() ? IndexTableGeneration::None : IndexTableGeneration::Complete;
}

void MXFTargetProcessorJ2K::customizeCreator(Creator& creator)
{
    // The base settings come first so that those below have the last word. Under IMF nothing is
    // added and the base settings stand alone.
    MXFTargetProcessor::customizeCreator(creator);
    if (applyIMFConstraints())
        return;
    creator.writeRIP(true);
    creator.footerHasMetadata(false);
    creator.metadataRepetitionPeriod(0);
    creator.nonEssenceKAGSize(sectorKAGSize);
    creator.headerPartitionHasEssence(false);
    creator.serializationOrder(MXF::SDK::Metadata::SerializationOrder::DepthFirst);
    creator.masterEditUnitsPerPartition(editUnitsPerPartition);
}

MXFTargetProcessor::EssenceAnalyzer_ptr
MXFTargetProcessorJ2K::createAnalyzerForPictureTrack(PictureTrackInfo_const_ptr track,
                                                     DataIO::ElementUnitSource_ptr source)
{
    KIV_ENFORCE(PictureTrackInfoHandler::essenceEncodingFamily(*track) == PICTUREESSENCEENCODINGFAMILY_J2K,
                InvalidFormat, L"Expecing J2K PictureEssenceEncoding family for MXFTargetProcessorJ2K");
    KIV_ENFORCE(PictureTrackInfoHandler::isJ2K(*track), InvalidFormat,
                L"Given J2K encoding is not supported/expected.");

    // The source is handed over here and must not be used afterwards; the analyser reads through
    // the slices.
    const auto slices = std::make_shared<DataIO::ElementUnitSliceSource>(std::move(source));
    const WrappingScheme wrapping = PictureTrackInfoHandler::interlaced(*track) ? WrappingScheme::InterlacedFrame
                                                                                : WrappingScheme::ProgressiveFrame;
    // The colour space is worked out as an argument, so an encoding missing from the table throws
    // before any analyser exists.
    const auto analyzer = std::make_shared<J2KAnalyzerCustomizer>(slices, track, constraintFlags(), track->m_editRate,
                                                                  wrapping, colorspaceForGivenOP(*track));
    if (applyIMFConstraints())
        analyzer->validateTrack();
    // Switched on for every JPEG 2000 target, with or without IMF, and separate from the IMF check
    // of the track above.
    analyzer->validate(true);
    return analyzer;
}

} // namespace Vantrel::Processors::Op1a
