/*
 * Tests the properties of MXF picture descriptors one after another and throws at the first that
 * is missing, forbidden or has the wrong value. Each check sets up a PropertyTable with the names
 * of the descriptor and of the table, so that a row needs little more than the property and its
 * label. The RGBA and CDCI checks go through their own rows first and then through the generic
 * picture rows that they share. The JPEG 2000 check stands apart: it also compares the component
 * layout with the color model and bit depth it is given.
 */
#include "IMF/Validation/IMFApplication2Validator.h"

#include "IMF/Validation/Clauses.h"
#include "Kiv/Assert.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"

namespace Vantrel::IMF {

using MXF::SDK::Metadata::Structural::GenericPictureEssenceDescriptor;
using MXF::SDK::Types::RGBALayout;

namespace {

/// The rows of one table of ST 2067-20, each of which is about a property of one kind of descriptor.
class PropertyTable {
public:
    PropertyTable(const wchar_t* descriptor, const wchar_t* table) : m_descriptor(descriptor), m_table(table) {}

    /// Some rows go on to name a `section`.
    void shallBePresent(const auto& property, const wchar_t* name, const wchar_t* section = nullptr) const
    {
        // A property is called to get its optional value. Taking it as auto lets the same row
        // function serve sizes, ratios, labels and other types.
        KIV_REQUIRE(property().has_value(), InvalidValue,
                    name << L" shall be present in " << m_descriptor << definedIn(section));
    }

    void shallBeAbsent(const auto& property, const wchar_t* name) const
    {
        KIV_REQUIRE(!property().has_value(), InvalidValue,
                    name << L" shall not be present in " << m_descriptor << definedIn());
    }

    // An absent value never equals the required number, so a missing property and a wrong one fail
    // the same comparison.
    void shallBe(const auto& property, const wchar_t* name, unsigned required, const wchar_t* valueText) const
    {
        KIV_REQUIRE(property() == required, InvalidValue,
                    name << L" shall be present in " << m_descriptor << L" and shall be " << valueText << definedIn());
    }

    // value_or turns an absent property into the allowed value, which then equals itself and
    // passes. With a stored width of 1920, a sampled width that is absent or 1920 is accepted and
    // 1440 is refused.
    void shallBeAbsentOr(const auto& property, const wchar_t* name, auto allowed, const wchar_t* valueText) const
    {
        KIV_REQUIRE(property().value_or(allowed) == allowed, InvalidValue,
                    name << L" shall not be present in " << m_descriptor << L" or shall be " << valueText
                         << definedIn());
    }

private:
    std::wstring definedIn(const wchar_t* section = nullptr) const
    {
        std::wstring text = definedInApp2(m_table);
        // The section goes in front of the last character of the clause text. That text must not
        // be empty, or size() - 1 would wrap around and insert would throw std::out_of_range.
        if (section)
            text.insert(text.size() - 1, std::wstring(L", Section ") + section);
        return text;
    }

    // Only the pointers are kept, so the strings must outlive the table. The callers pass
    // literals.
    const wchar_t* m_descriptor;
    const wchar_t* m_table;
};

// The rows common to both kinds of descriptor. The order matters for the stored sizes, which have
// to be proved present before the sampled sizes are compared with them.
void validateGenericPictureEssenceDescriptor(const GenericPictureEssenceDescriptor& descriptor)
{
    const PropertyTable table(L"GenericPictureEssenceDescriptor", L"Table 7");
    table.shallBePresent(descriptor.sampleRate, L"Sample Rate");
    table.shallBePresent(descriptor.frameLayout, L"Frame Layout");
    table.shallBePresent(descriptor.storedWidth, L"Stored Width");
    table.shallBePresent(descriptor.storedHeight, L"Stored Height");
    table.shallBeAbsent(descriptor.storedF2Offset, L"StoredF2Offset");
    // The stored width is dereferenced here while the arguments are built, before shallBeAbsentOr
    // runs, so its shallBePresent row must stay above. The same holds for the stored height.
    table.shallBeAbsentOr(descriptor.sampledWidth, L"Sampled Width", *descriptor.storedWidth(),
                          L"equal to Stored Width");
    table.shallBeAbsentOr(descriptor.sampledHeight, L"Sampled Height.", *descriptor.storedHeight(),
                          L"equal to Stored Height.");
    table.shallBeAbsentOr(descriptor.sampledXOffset, L"SampledXOffset", 0, L"0");
    table.shallBeAbsentOr(descriptor.sampledYOffset, L"sampledYOffset", 0, L"0");
    table.shallBePresent(descriptor.displayF2Offset, L"DisplayF2Offset");
    table.shallBePresent(descriptor.aspectRatio, L"AspectRatio");
    table.shallBeAbsent(descriptor.alphaTransparency, L"Alpha Transparency");
    table.shallBeAbsent(descriptor.imageAlignmentOffset, L"Image Alignment Offset");
    table.shallBeAbsent(descriptor.imageStartOffset, L"Image Start Offset");
    table.shallBeAbsent(descriptor.imageEndOffset, L"Image End Offset");
    table.shallBePresent(descriptor.pictureEssenceCoding, L"Picture Essence Coding");
    table.shallBePresent(descriptor.colorPrimaries, L"Color Primaries");
}

// Compares as many leading entries of the layout as there are codes, each by its code and its
// depth. For "RGB" at depth 10, entries 0 to 2 must be {'R', 10}, {'G', 10} and {'B', 10}; a
// single entry with another depth fails the whole layout.
bool beginsWith(const RGBALayout& layout, std::string_view codes, std::uint8_t depth)
{
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (layout.get(i) != RGBALayout::Component{static_cast<std::uint8_t>(codes[i]), depth})
            return false;
    }
    return true;
}

} // namespace

// Both reference levels are only tested for presence here. Their values are judged on the track,
// by validateRGBAData.
void IMFApplication2Validator::validateRGBAEssenceDescriptor(const RGBAEssenceDescriptor& descriptor) const
{
    const PropertyTable table(L"RGBAEssenceDescriptor", L"Table 9");
    table.shallBePresent(descriptor.componentMaxRef, L"Component Max Ref");
    table.shallBePresent(descriptor.componentMinRef, L"Component Min Ref");
    table.shallBeAbsent(descriptor.alphaMaxRef, L"Alpha Max Ref");
    table.shallBeAbsent(descriptor.alphaMinRef, L"Alpha Min Ref");
    table.shallBe(descriptor.scanningDirection, L"ScanningDirection", 0, L"equal to 00h");
    table.shallBeAbsent(descriptor.palette, L"Palette");
    table.shallBeAbsent(descriptor.paletteLayout, L"PaletteLayout");
    validateGenericPictureEssenceDescriptor(descriptor);
}

void IMFApplication2Validator::validateCDCIEssenceDescriptor(const CDCIEssenceDescriptor& descriptor) const
{
    // Written out because the message says more than a shallBePresent row has room for.
    KIV_REQUIRE(descriptor.componentDepth().has_value(), InvalidValue,
                L"Component Depth shall be present in CDCIEssenceDescriptor and shall be equal to the Pixel Bit Depth "
                L"used (see Section 5.1.3.6)"
                    << definedInApp2(L"Table 11"));

    const PropertyTable table(L"CDCIEssenceDescriptor", L"Table 11");
    table.shallBePresent(descriptor.horizontalSubsampling, L"Horizontal Subsampling", L"6.1.2.3.2.");
    // The track is held to the same two values: validateSampling wants a vertical subsampling of
    // 1, and validateCDCIData a color siting of 0.
    table.shallBe(descriptor.verticalSubsampling, L"Vertical Subsampling", 1, L"01h");
    table.shallBe(descriptor.colorSiting, L"Color Siting", 0, L"00h");
    table.shallBeAbsent(descriptor.reversedByteOrder, L"ReversedByteOrder");
    table.shallBeAbsent(descriptor.paddingBits, L"PaddingBits");
    table.shallBeAbsent(descriptor.alphaSampleDepth, L"Alpha Sample Depth");
    // As with RGBA, presence is enough at this point; validateCDCIData compares the numbers of the
    // track with the level table.
    table.shallBePresent(descriptor.blackRefLevel, L"Black Ref Level", L"6.1.2.3.3.");
    table.shallBePresent(descriptor.whiteRefLevel, L"White Ref level", L"6.1.2.3.3");
    table.shallBePresent(descriptor.colorRange, L"Color Range", L"6.1.2.3.3");
    validateGenericPictureEssenceDescriptor(descriptor);
}

// The steps build on each other: the layout must be present before it is dereferenced, and the
// color model must be settled before the branch.
void IMFApplication2Validator::validateJPEG2000PictureSubDescriptor(const JPEG2000PictureSubDescriptor& subDescriptor,
                                                                    ColorModel colorModel,
                                                                    std::uint8_t componentDepth) const
{
    const PropertyTable table(L"JPEG2000PictureSubDescriptor", L"Table 13");
    table.shallBePresent(subDescriptor.codingStyleDefault, L"Coding Style");
    table.shallBePresent(subDescriptor.j2cLayout, L"J2CLayout");
    // Has to come before the branch below, which takes every model other than RGB for YCbCr.
    requireRGBOrYCbCr(colorModel);

    const RGBALayout layout = *subDescriptor.j2cLayout();
    if (colorModel == COLORMODEL_RGB) {
        KIV_REQUIRE(beginsWith(layout, "RGB", componentDepth), InvalidValue,
                    L"The value of the J2CLayoutitem shall be equal to { 'R', x, 'G', x, 'B', x, 0, 0, 0, 0, 0, 0, 0, "
                    L"0, 0, 0 } if RGB sampling is used, where x is the pixel bit depth"
                        << definedInApp2(L"section 6.1.2.4.2"));
    } else {
        // YCbCr components are coded with the letters Y, U and V in the layout.
        KIV_REQUIRE(beginsWith(layout, "YUV", componentDepth), InvalidValue,
                    L"{ 'Y', x, 'U', x, 'V', x, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } if YCbCr sampling is used where x is "
                    L"the pixel bit depth"
                        << definedInApp2(L"section 6.1.2.4.2"));
    }
}

} // namespace Vantrel::IMF
