/*
 * Adjusts the picture descriptor of AVC-Intra and XAVC-Intra tracks to the delivery that the file
 * is written for. Each customizer lets the generic picture rules fill the descriptor and then
 * overrides single values, so its corrections have to come after the base call. The HDF variant
 * goes straight to the generic rules, while the Sony variant builds on the default one. Sony's
 * aspect ratio is worked out separately from the track and handed to the constructor.
 */
#include "Processors/Op1a/Flavours/AVCAnalyzerCustomizers.h"

#include "Core/Rates.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Utilities/Media/AVCIntraUtils.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "platform/MXF/Metadata/Structural/Preface.h"
#include "platform/MXF/Metadata/Structural/Queries.h"

#include <algorithm>
#include <functional>

namespace Vantrel::Processors::Op1a {

namespace {

using Structural::AVCSubDescriptor;
using Structural::CDCIEssenceDescriptor;
using Structural::GenericPictureEssenceDescriptor;

constexpr std::uint8_t deprecatedColorSiting = 4;
constexpr std::uint8_t withoutConstancyBit = 0x7F;

/// Both bit rates of an ARD/ZDF HDF file: 1080i and the rest.
constexpr std::uint32_t hdfFieldBitRate = 110'592'000;
constexpr std::uint32_t hdfFrameBitRate = 113'664'000;
// A field of 1080i has 1080 / 2 = 540 lines, but AVC codes whole macroblocks of 16 lines: 540 / 16
// = 33.75, so 34 rows or 544 lines are coded.
constexpr std::uint32_t hdfSampledFieldHeight = 540;
constexpr std::uint32_t codedFieldHeight = 544;

struct XAVCRaster {
    std::uint32_t width;
    std::uint32_t height;
    Rational32 aspectRatio;
    const wchar_t* name;
};

constexpr XAVCRaster xavcRasters[] = {
    {4096, 2160, Core::RATIO_256_135, L"4K"},
    {3840, 2160, Core::RATIO_16_9, L"UHDTV1"},
};

// Looks at the first linked sub-descriptor alone. An absent one and one of another type end in the
// same InvalidFormat, so callers need no null check.
AVCSubDescriptor& avcSubDescriptorOf(const GenericPictureEssenceDescriptor& descriptor)
{
    auto* const sub = descriptor.linkedSubDescriptorsCount() == 0
                          ? nullptr
                          : dynamic_cast<AVCSubDescriptor*>(descriptor.linkedSubDescriptor(0));
    KIV_ENFORCE(sub != nullptr, InvalidFormat, L"The AVC picture descriptor has no AVC sub-descriptor.");
    return *sub;
}

/// ST 377-1's signal standards: SMPTE 274M for 1080 lines, 296M for 720.
std::uint8_t xavcSignalStandard(const PictureTrackInfo& track)
{
    switch (PictureTrackInfoHandler::signalStandard(track)) {
    case SignalStandard::kSS_1080_I:
    case SignalStandard::kSS_1080_P: return 4;
    case SignalStandard::kSS_720_P: return 5;
    default: return 0;
    }
}

// Calls set in every case; the comparison decides only about the warning. With 100'000'000 present
// and 113'664'000 required, the log names both and the latter is written; with equal values
// nothing is logged.
void setDescriptorOptionalProperty(std::optional<std::uint32_t> current, const wchar_t* name, std::uint32_t required,
                                   const std::function<void(std::uint32_t)>& set)
{
    if (!current) {
        VANTREL_LOG_WARN(L"No information about " << name
                                                  << L" is available. In order to comply with ARD_ZDF_HDF "
                                                     L"specification, the property is being set to '"
                                                  << required << L"'.");
    } else if (*current != required) {
        VANTREL_LOG_WARN(L"Value of '" << *current << L"' for property '" << name
                                       << L"' indicated in the bit stream is not compliant with the ARD_ZDF_HDF "
                                          L"specification. Adjusting value to '"
                                       << required << L"'.");
    }
    set(required);
}

template <class PropertyT, class Value>
void setIfAbsent(PropertyT& property, const Value& value)
{
    if (!property.isPresent())
        property(value);
}

} // namespace

void DefaultAVCAnalyzerCustomizer::customizePictureDescriptor(GenericPictureEssenceDescriptor& descriptor)
{
    PictureAnalyzerCustomizer::customizePictureDescriptor(descriptor);
    auto* const cdci = dynamic_cast<CDCIEssenceDescriptor*>(&descriptor);
    // This has to follow the base call, or a value of 4 written there would stay. A descriptor
    // that is not CDCI is left alone.
    if (cdci && cdci->colorSiting() == deprecatedColorSiting) {
        VANTREL_LOG_WARN(L"Changing ColorSiting value from '0x04' in the input file to '0x00', as the provided input "
                         L"value is deprecated.");
        cdci->colorSiting(0);
    }
}

void AVCAnalyzerForARDZDFHDF::customizePictureDescriptor(GenericPictureEssenceDescriptor& descriptor)
{
    // The colour siting of the default customizer is not corrected here: the HDF rules set their own.
    PictureAnalyzerCustomizer::customizePictureDescriptor(descriptor); // NOLINT(bugprone-parent-virtual-call)
    AVCSubDescriptor& sub = avcSubDescriptorOf(descriptor);

    // A height of 540 or 544 marks a descriptor of separate fields and gives 110'592'000; 1080,
    // 720 or a missing height gives 113'664'000, since an empty optional equals neither constant.
    const std::optional<std::uint32_t> storedHeight = descriptor.storedHeight();
    const bool isField = storedHeight == hdfSampledFieldHeight || storedHeight == codedFieldHeight;
    const std::uint32_t bitRate = isField ? hdfFieldBitRate : hdfFrameBitRate;
    setDescriptorOptionalProperty(sub.avcAverageBitrate(), L"AVCAverageBitRate", bitRate,
                                  [&](std::uint32_t value) { sub.avcAverageBitrate(value); });
    setDescriptorOptionalProperty(sub.avcMaximumBitrate(), L"AVCMaximumBitrate", bitRate,
                                  [&](std::uint32_t value) { sub.avcMaximumBitrate(value); });

    // Takes the 4 padding lines out of the sampled picture, 544 to 540; the stored height keeps
    // them. Any other sampled height is left as it is.
    if (descriptor.sampledHeight() == codedFieldHeight)
        descriptor.sampledHeight(hdfSampledFieldHeight);
}

void AVCAnalyzerForSonyXAVCIntra4K::customizePictureDescriptor(GenericPictureEssenceDescriptor& descriptor)
{
    const PictureTrackInfo& track = *pictureTrackInfo();
    // Checked before this method changes the descriptor, and again on each customisation. A bit
    // rate that is not allowed therefore throws here and not in the constructor.
    KIV_ENFORCE(Utilities::AVCIntraUtils::hasSonyXAVCIntra4KBitRate(track), InvalidValue,
                L"Sony XAVC constraints do not allow the given MaxBitRate value of "
                    << track.m_maxBitRate << L" at the edit rate of " << track.m_editRate << L" for XAVCIntra4k.");
    DefaultAVCAnalyzerCustomizer::customizePictureDescriptor(descriptor);

    // Sony's decks want the top bit of both flags, which claims the parameter sets constant, cleared; where the
    // sets stand is kept.
    AVCSubDescriptor& sub = avcSubDescriptorOf(descriptor);
    // Masking with 0x7F clears bit 7 and keeps the lower seven: 0x90 becomes 0x10. An absent flag
    // stays absent.
    if (const auto flags = sub.avcSequenceParameterSetFlag())
        sub.avcSequenceParameterSetFlag(static_cast<std::uint8_t>(*flags & withoutConstancyBit));
    if (const auto flags = sub.avcPictureParameterSetFlag())
        sub.avcPictureParameterSetFlag(static_cast<std::uint8_t>(*flags & withoutConstancyBit));

    // Overwrites whatever the generic rules chose, even with 0, whereas the properties below get a
    // default only where they are missing.
    descriptor.signalStandard(xavcSignalStandard(track));
    setIfAbsent(descriptor.imageAlignmentOffset, 1u);
    setIfAbsent(descriptor.imageStartOffset, 0u);
    setIfAbsent(descriptor.imageEndOffset, 0u);
    if (auto* const cdci = dynamic_cast<CDCIEssenceDescriptor*>(&descriptor)) {
        setIfAbsent(cdci->reversedByteOrder, false);
        setIfAbsent(cdci->paddingBits, std::int16_t{0});
    }

    // The generic rule has written the track's ratio, an unknown one as 0/0.
    if (m_aspectRatio)
        descriptor.aspectRatio(*m_aspectRatio);
}

std::optional<Rational32> AVCAnalyzerForSonyXAVCIntra4K::aspectRatioOf(const PictureTrackInfo& track)
{
    const auto raster = std::ranges::find_if(xavcRasters, [&](const XAVCRaster& row) {
        return row.width == track.m_storedWidth && row.height == track.m_storedHeight;
    });
    // A raster outside the table, such as 1920 x 1080, has no prescribed ratio. The empty result
    // makes customizePictureDescriptor keep the generic one.
    if (raster == std::end(xavcRasters))
        return std::nullopt;
    const Rational32 aspectRatio = PictureTrackInfoHandler::displayAspectRatio(track);
    if (aspectRatio == 0) {
        VANTREL_LOG_WARN(L"Source media has unknown aspect ratio. Allowed value "
                         << raster->aspectRatio << L" for XAVC 4K Intra Profile is set.");
        return raster->aspectRatio;
    }
    // The comparison has no tolerance: a 4096 x 2160 track marked 16:9 throws, as only 256:135 is
    // allowed there.
    if (aspectRatio != raster->aspectRatio) {
        KIV_THROW(InvalidValue, L"Sony XAVC allows only " << raster->aspectRatio
                                                          << L" aspect ratio for XAVC 4K Intra Profile " << raster->name
                                                          << L" resolution. Actual value: " << aspectRatio << L".");
    }
    return aspectRatio;
}

// Ignores position and kind, so the flag is set in whichever partition has a Preface.
// MXFTargetProcessorAVC installs this listener together with writeRIP(true); without that call the
// flag would announce a pack that was not asked for.
void ARDZDFHDFPrefaceAdjustmentListener::beforeSerialization(std::uint64_t /*position*/,
                                                             MXF::SDK::Packs::PartitionPack::PartitionKind /*kind*/,
                                                             MXF::SDK::Metadata::PartitionMetadata& metadata)
{
    if (Structural::Preface* const preface = Structural::findPreface(metadata))
        preface->isRIPPresent(true);
}

} // namespace Vantrel::Processors::Op1a
