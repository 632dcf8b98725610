/*
 * Reconciles the geometry of a picture descriptor with the input track: rectangles, field offsets,
 * line map, aspect ratio, active format, frame layout and field dominance. Rectangles are settled
 * from the outside in, with the stored size taken as given, the sampled size tested against it and
 * the display size tested against the sampled one. Where a delivery constraint applies, values
 * outside its specification are refused instead of being corrected. The frame layout held by the
 * descriptor decides how the fields are treated, so it has to be filled before these rules run.
 */
#include "Processors/Op1a/Customizers/PictureDescriptorRules.h"

#include "Core/Rates.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Utilities/Media/EssenceUtilities.h"

#include <algorithm>
#include <span>

namespace Vantrel::Processors::Op1a {

using namespace Structural;
using MXF::SDK::Metadata::Property;

namespace {

// The active format descriptions (ST 2016-1) that the ARD/ZDF specifications admit.
constexpr std::uint8_t undefinedFormatIn4By3 = 0x00;
constexpr std::uint8_t undefinedFormatIn16By9 = 0x04;
constexpr std::uint8_t activeFormatsOfHDF[] = {0x04, 0x24, 0x44, 0x4C};
// Holds all the HDF values and four more, among them 0x00, the default for a picture that is not
// 16:9.
constexpr std::uint8_t activeFormatsOfSDF[] = {0x00, 0x04, 0x20, 0x24, 0x40, 0x44, 0x4C, 0x50};

// Returns a copy of the value. The check comes first because dereferencing an empty optional is
// undefined.
template <class T>
T requireFilled(const Property<T>& property, const wchar_t* name)
{
    KIV_ENFORCE(property().has_value(), InvalidValue,
                L"MXF::SDK EssenceAnalyzer didn't fill GenericPictureEssenceDescriptor::" << name << L" property.");
    return *property();
}

/// Whether a size is given, and ends within the enclosing rectangle.
bool fits(std::uint32_t size, std::int32_t offset, std::int64_t enclosingSize)
{
    // Widened before the addition, because a sum of 32-bit unsigned and signed values is unsigned:
    // size 10 at offset -20 would give 4294967286 instead of -10.
    const std::int64_t end = std::int64_t{size} + offset;
    // With an enclosing size of 1920, a size of 1920 fits at offset 0 but not at offset 8, where
    // it would end at 1928.
    return size != 0 && end >= 0 && end <= enclosingSize;
}

// An absent offset is refused as well, by requireFilled(), so the property must be present and 0.
void requireNoField2Offset(const Property<std::int32_t>& property, const wchar_t* name)
{
    if (const std::int32_t offset = requireFilled(property, name); offset != 0) {
        KIV_THROW(InvalidValue, L"Value of '" << offset << L"' for property '" << name
                                              << L"' indicated in the bit stream is not compliant with the "
                                              << Specification::rdd9 << L" specification.");
    }
}

std::wstring ratioText(const Rational32& ratio)
{
    return KIV_TEXT(ratio.numerator() << L':' << ratio.denominator());
}

void requireActiveFormat(std::uint8_t format, std::span<const std::uint8_t> allowed, const wchar_t* specification)
{
    // The plus sign in the message promotes the byte to int; a std::uint8_t would otherwise be
    // streamed as a character.
    if (std::find(allowed.begin(), allowed.end(), format) == allowed.end()) {
        KIV_THROW(InvalidFormat, L"Value of '" << +format
                                               << L"' for property ActiveFormatDescriptor indicated in the bit stream "
                                                  L"or input media metadata is not compliant with the "
                                               << specification << L" specification.");
    }
}

/// A D-10 stream codes every line of its fields, the vertical interval above the picture too where it has one, so the
/// input's rectangles place the picture only on a stream of the lines that they describe. On other lines the interval
/// would be shown as picture, or the picture moved down by it; the rectangles that fit are kept where the input's do
/// not, so this is refused here rather than left to them.
void requireTheLinesOfTheStream(const PictureTrackInfo& track, const GenericPictureEssenceDescriptor& descriptor)
{
    const std::optional<std::uint32_t> coded = descriptor.sampledHeight();
    // Other kinds of video, and a stream whose line count is absent, pass. A D-10 stream of 304
    // lines with an input that describes 288 is refused.
    if (!PictureTrackInfoHandler::isD10Video(track) || !coded || *coded == track.m_sampledHeight)
        return;
    KIV_THROW(InvalidFormat, L"The D-10 stream codes "
                                 << *coded << L" lines a field, but the input describes " << track.m_sampledHeight
                                 << L" (stored height " << track.m_storedHeight << L", display height "
                                 << track.m_displayHeight << L" at offset " << track.m_displayYOffset
                                 << L"): where its picture lies in them is unknown, and "
                                    L"a rewrap would place it on the wrong lines.");
}

} // namespace

// The order is sampled before display, since the sampled size reached here is the limit for the
// display size.
void PictureDescriptorRules::setDescriptorRectangles()
{
    // Must come before the sampled height is set below: it compares the stream's own value with
    // the input's, and afterwards the descriptor may already hold the input's.
    requireTheLinesOfTheStream(m_track, m_descriptor);
    // The stored size is only read here, and serves as the outer limit. It is held in 64 bits so
    // that the subtractions below cannot wrap.
    const std::int64_t storedWidth = requireFilled(m_descriptor.storedWidth, L"storedWidth");
    const std::int64_t storedHeight = requireFilled(m_descriptor.storedHeight, L"storedHeight");

    m_properties.setDescriptorProperty(m_descriptor.sampledXOffset, L"SampledXOffset", m_track.m_sampledXOffset);
    m_properties.setDescriptorProperty(m_descriptor.sampledYOffset, L"SampledYOffset", m_track.m_sampledYOffset);
    // A size that is 0 or runs past the stored width is not passed on, so the descriptor keeps the
    // width it had. The offsets above are passed on without such a test.
    if (fits(m_track.m_sampledWidth, m_track.m_sampledXOffset, storedWidth))
        m_properties.setDescriptorProperty(m_descriptor.sampledWidth, L"SampledWidth", m_track.m_sampledWidth);
    if (fits(m_track.m_sampledHeight, m_track.m_sampledYOffset, storedHeight))
        m_properties.setDescriptorProperty(m_descriptor.sampledHeight, L"SampledHeight", m_track.m_sampledHeight);

    const auto orElse = [](std::optional<std::int64_t> size, std::int64_t rest) { return size.value_or(rest); };
    // Read back from the descriptor, so it reflects the input's width if that was written and the
    // analysed one if not. With neither, the rest of the stored width counts: 1920 stored at
    // offset 8 leaves 1912.
    const std::int64_t sampledWidth = orElse(m_descriptor.sampledWidth(), storedWidth - m_track.m_sampledXOffset);
    const std::int64_t sampledHeight = orElse(m_descriptor.sampledHeight(), storedHeight - m_track.m_sampledYOffset);

    m_properties.setDescriptorProperty(m_descriptor.displayXOffset, L"DisplayXOffset", m_track.m_displayXOffset);
    m_properties.setDescriptorProperty(m_descriptor.displayYOffset, L"DisplayYOffset", m_track.m_displayYOffset);
    // Tested against the sampled width, not the stored one, because the display rectangle lies
    // within the sampled rectangle.
    if (fits(m_track.m_displayWidth, m_track.m_displayXOffset, sampledWidth))
        m_properties.setDescriptorProperty(m_descriptor.displayWidth, L"DisplayWidth", m_track.m_displayWidth);
    if (fits(m_track.m_displayHeight, m_track.m_displayYOffset, sampledHeight))
        m_properties.setDescriptorProperty(m_descriptor.displayHeight, L"DisplayHeight", m_track.m_displayHeight);

    setActiveArea();
    setField2Offsets();
}

// The four values are carried over independently of each other. One that the input does not give
// leaves the descriptor's own in place.
void PictureDescriptorRules::setActiveArea()
{
    if (m_track.m_activeWidth)
        m_descriptor.activeWidth(m_track.m_activeWidth);
    if (m_track.m_activeHeight)
        m_descriptor.activeHeight(m_track.m_activeHeight);
    if (m_track.m_activeXOffset)
        m_descriptor.activeXOffset(m_track.m_activeXOffset);
    if (m_track.m_activeYOffset)
        m_descriptor.activeYOffset(m_track.m_activeYOffset);
}

void PictureDescriptorRules::setField2Offsets()
{
    // Comes first, so where HDF and RDD 9 both apply, the HDF rule decides and the offsets are not
    // cleared.
    if (m_delivery.applyARDZDFHDFConstraint()) {
        m_properties.requireZero(m_descriptor.storedF2Offset, L"StoredF2Offset");
        m_properties.requireZero(m_descriptor.displayF2Offset, L"DisplayF2Offset");
    } else if (m_delivery.applySMPTERDD9Constraint() && isProgressive()) {
        // A progressive picture has no second field to be offset, so the properties are removed
        // instead of checked.
        m_descriptor.storedF2Offset.clear();
        m_descriptor.displayF2Offset.clear();
    } else if (m_delivery.applySMPTERDD9Constraint()) {
        requireNoField2Offset(m_descriptor.storedF2Offset, L"storedF2Offset");
        requireNoField2Offset(m_descriptor.displayF2Offset, L"displayF2Offset");
    }
}

void PictureDescriptorRules::setVideoLineMap()
{
    const auto [firstField, secondField] = m_track.m_videoLineMap;
    // A pair of zeros means that the input gives no line map. One number other than 0 is enough
    // for both to be written, as with 21 and 0.
    if (firstField != 0 || secondField != 0)
        m_descriptor.videoLineMap.assign({firstField, secondField});
}

void PictureDescriptorRules::setAspectRatio()
{
    // The ratio comes from the input track alone; the descriptor's own is used just for the
    // warning.
    const Rational32 ratio = PictureTrackInfoHandler::displayAspectRatio(m_track);
    const bool isUnknown = ratio == 0;
    // Has to look at the descriptor before the assignment at the end replaces its value. A
    // difference is reported, but the input's ratio still wins.
    if (const auto found = m_descriptor.aspectRatio(); found && *found != ratio)
        m_properties.warnOfMismatch(L"AspectRatio", ratioText(*found), isUnknown ? L"0:0" : ratioText(ratio));

    // An unknown ratio is not wide either, so HDF and RDD 9 refuse it, while the SDF test below
    // lets it through together with 4:3.
    const bool isWide = ratio == Core::RATIO_16_9;
    if (m_delivery.applyARDZDFHDFConstraint() && !isWide)
        refuseBitstreamValue(ratioText(ratio), L"AspectRatio", Specification::hdf);
    if (m_delivery.applyARDZDFSDFConstraint() && !isWide && ratio != Core::RATIO_4_3 && !isUnknown)
        refuseBitstreamValue(ratioText(ratio), L"AspectRatio", Specification::sdf);
    if (m_delivery.applySMPTERDD9Constraint() && !isWide)
        refuseBitstreamValue(ratioText(ratio), L"AspectRatio", Specification::rdd9);

    // The property stores an unknown ratio as 0/0.
    m_descriptor.aspectRatio(ratio);
}

void PictureDescriptorRules::setActiveFormatDescriptor()
{
    const std::optional<std::uint8_t>& input = m_track.m_activeFormatDescriptor;
    std::optional<std::uint8_t> found = m_descriptor.activeFormatDescriptor();
    // Normalised before use, so that the lists of allowed values are compared with the current
    // form of the code.
    if (found)
        found = Utilities::EssenceUtilities::normalizeAFDFromOldVersion(*found, m_track.m_displayAspectRatio);

    // Stays empty when no ARD/ZDF constraint applies; the input's value is then passed on without
    // a check against a list.
    std::optional<std::uint8_t> required;
    if (m_delivery.applyARDZDFHDFConstraint()) {
        // The input's value takes precedence over the one found in the stream, and the default is
        // used when both are absent. The result is still checked, so a forbidden input value is
        // refused and not replaced by the default.
        required = input.value_or(found.value_or(undefinedFormatIn16By9));
        requireActiveFormat(*required, activeFormatsOfHDF, Specification::hdf);
    } else if (m_delivery.applyARDZDFSDFConstraint()) {
        const bool isWide = m_track.m_displayAspectRatio == Core::RATIO_16_9;
        // With neither value given, a 16:9 picture gets 0x04 and any other ratio 0x00.
        required = input.value_or(found.value_or(isWide ? undefinedFormatIn16By9 : undefinedFormatIn4By3));
        requireActiveFormat(*required, activeFormatsOfSDF, Specification::sdf);
    } else if (!input) {
        // With no constraint and no input value, the descriptor keeps what it has, and the
        // normalised form is not written back.
        return;
    }
    m_properties.setDescriptorOptionalProperty(m_descriptor.activeFormatDescriptor, L"ActiveFormatDescriptor", input,
                                               found, required);
}

/// A proxy that holds one field of each frame is coded as progressive pictures.
void PictureDescriptorRules::setDescriptorFrameLayout()
{
    // Has to run before setDescriptorFieldDominance(): a single-field layout no longer counts as
    // progressive there, so a dominance given by the input is then written.
    if (PictureTrackInfoHandler::isH264(m_track) && m_track.m_frameLayout == FRAME_LAYOUT_SINGLE_FIELD &&
        m_descriptor.frameLayout() == FRAME_LAYOUT_FULL_FRAME)
        m_descriptor.frameLayout(FRAME_LAYOUT_SINGLE_FIELD);
}

void PictureDescriptorRules::setDescriptorFieldDominance()
{
    const std::optional<std::uint8_t>& dominance = m_track.m_fieldDominance;
    // An absent dominance is accepted, but a given one must be 1 or 2, whatever the frame layout.
    if (dominance && *dominance != 1 && *dominance != 2)
        KIV_THROW(InvalidFormat, L"Unexpected FieldDominance value of " << +*dominance << L".");

    // Two of the four combinations change nothing: interlaced without an input value keeps the
    // analysed dominance, and progressive with one leaves the descriptor as it is.
    const bool progressive = isProgressive();
    if (!progressive && dominance)
        m_descriptor.fieldDominance(dominance);
    else if (progressive && !dominance)
        m_descriptor.fieldDominance.clear();
}

bool PictureDescriptorRules::isProgressive() const
{
    // The layout is required, since guessing it would send the field rules down the wrong branch.
    const std::optional<std::uint8_t> frameLayout = m_descriptor.frameLayout();
    KIV_ENFORCE(frameLayout.has_value(), InvalidValue, L"FrameLayout is not expected to be NULL.");
    // Segmented frames count as progressive: their two segments are parts of one picture, not
    // fields taken at different times.
    return *frameLayout == FRAME_LAYOUT_FULL_FRAME || *frameLayout == FRAME_LAYOUT_SEGMENTED_FRAME;
}

} // namespace Vantrel::Processors::Op1a
