/*
 * Converts a picture track to XML and back, and copies and compares such tracks. The field lists
 * are generic lambdas that `store` runs with a `FieldWriter` and `load` with a `FieldReader`, so
 * both directions share element names and order. Where reading and writing differ, the type of
 * `xml` selects an overload of `pixelFormatField` or `videoLineMapField`. The base class handles
 * its fields before the picture fields in both directions.
 */
#include "Model/PictureTrackInfo.h"

#include "Kiv/Assert.h"
#include "Model/Comparison/ComparisonTools.h"
#include "Model/XMLFields.h"

namespace Vantrel {

namespace {

namespace XMLUtils = Kiv::XML::XMLUtils;

// `data` binds to a const record when storing and to a writable one when loading, hence `auto&` in
// all these lists.
constexpr auto compressedDataFields = [](auto& xml, auto& data) {
    xml.value(L"ColorModel", data.m_colorModel);
    xml.value(L"ComponentDepth", data.m_componentDepth);
    xml.value(L"HorizontalSubsampling", data.m_horizontalSubSampling);
    xml.value(L"VerticalSubsampling", data.m_verticalSubsampling);
};

constexpr auto cdciDataFields = [](auto& xml, auto& data) {
    xml.value(L"BlackRefLevel", data.m_blackRefLevel);
    xml.value(L"WhiteRefLevel", data.m_whiteRefLevel);
    xml.value(L"ColorRange", data.m_colorRange);
    xml.value(L"ColorSiting", data.m_colorSiting);
};

constexpr auto rgbaDataFields = [](auto& xml, auto& data) {
    xml.value(L"ComponentMinRef", data.m_componentMinRef);
    xml.value(L"ComponentMaxRef", data.m_componentMaxRef);
    xml.value(L"AlphaMinRef", data.m_alphaMinRef);
    xml.value(L"AlphaMaxRef", data.m_alphaMaxRef);
};

// Shared by the source, essence and valid boxes, which differ just in the name of the enclosing
// element.
constexpr auto boundsBoxFields = [](auto& xml, auto& box) {
    xml.value(L"PositionX", box.m_positionX);
    xml.value(L"PositionY", box.m_positionY);
    xml.value(L"Width", box.m_width);
    xml.value(L"Height", box.m_height);
};

void pixelFormatField(FieldWriter& xml, const PictureTrackInfo& track)
{
    // A format that is set gets written even beside compressed data, although the reader then
    // ignores it.
    if (!track.m_pixelFormat)
        return;
    xml.element(L"PixelFormat", [&] {
        xml.value(L"ComponentOrder", track.m_pixelFormat->componentOrder());
        xml.value(L"ComponentType", track.m_pixelFormat->componentType());
    });
}

/// Required of a track without compressed data, and ignored in any other.
void pixelFormatField(FieldReader& xml, PictureTrackInfo& track)
{
    // Returning here leaves `m_pixelFormat` as it was, so a track object that is loaded a second
    // time can keep its earlier format.
    if (track.m_compressedData)
        return;
    FieldReader format(xml.required(L"PixelFormat"));
    ComponentOrder order{};
    ComponentType type{};
    format.value(L"ComponentOrder", order);
    format.value(L"ComponentType", type);
    track.m_pixelFormat = createPixelFormat(order, type);
}

void videoLineMapField(FieldWriter& xml, const std::array<std::int32_t, 2>& lineMap)
{
    // Both lines are written even when they are 0, 0, because the reader refuses a track without
    // any line.
    xml.element(L"VideoLineMap", [&] {
        for (const std::int32_t line : lineMap)
            xml.value(L"Line", line);
    });
}

/// A single line stands for both fields.
void videoLineMapField(FieldReader& xml, std::array<std::int32_t, 2>& lineMap)
{
    const auto lines = xml.childrenOf(L"VideoLineMap");
    // Must come before `front` and `back`, which are undefined on an empty list.
    KIV_ENFORCE(!lines.empty(), ParseError, L"Null node is not expected.");
    // With one child, front and back are the same node: a single 21 gives {21, 21}, while 21 and
    // 584 give {21, 584}. Of three or more children, those in the middle are ignored.
    lineMap = {XMLUtils::readElementValue<std::int32_t>(*lines.front()),
               XMLUtils::readElementValue<std::int32_t>(*lines.back())};
}

constexpr auto codingFields = [](auto& xml, auto& track) {
    xml.value(L"PictureEssenceEncoding", track.m_pictureEssenceEncoding);
    xml.valueIf(track.m_vcid != 0, L"VCID", track.m_vcid);
    xml.value(L"SignalStandard", track.m_signalStandard);
    xml.value(L"VideoBitRate", track.m_videoBitRate);
    xml.value(L"MaxBitRate", track.m_maxBitRate);
    xml.record(L"CompressedData", track.m_compressedData, compressedDataFields);
    // Has to follow the `CompressedData` record: when loading, `m_compressedData` decides whether
    // a pixel format is required, and it must hold the value just read.
    pixelFormatField(xml, track);
    xml.record(L"CDCIData", track.m_cdciData, cdciDataFields);
    xml.record(L"RGBAData", track.m_rgbaData, rgbaDataFields);
};

constexpr auto rasterFields = [](auto& xml, auto& track) {
    xml.value(L"FrameLayout", track.m_frameLayout);
    xml.value(L"SampledTopness", track.m_sampledTopness);
    xml.value(L"StoredWidth", track.m_storedWidth);
    xml.value(L"StoredHeight", track.m_storedHeight);
    xml.value(L"SampledWidth", track.m_sampledWidth);
    xml.value(L"SampledHeight", track.m_sampledHeight);
    xml.value(L"SampledXOffset", track.m_sampledXOffset);
    xml.value(L"SampledYOffset", track.m_sampledYOffset);
    xml.value(L"DisplayWidth", track.m_displayWidth);
    xml.value(L"DisplayHeight", track.m_displayHeight);
    xml.value(L"DisplayXOffset", track.m_displayXOffset);
    xml.value(L"DisplayYOffset", track.m_displayYOffset);
    xml.value(L"ActiveWidth", track.m_activeWidth);
    xml.value(L"ActiveHeight", track.m_activeHeight);
    xml.value(L"ActiveXOffset", track.m_activeXOffset);
    xml.value(L"ActiveYOffset", track.m_activeYOffset);
    videoLineMapField(xml, track.m_videoLineMap);
};

constexpr auto presentationFields = [](auto& xml, auto& track) {
    xml.value(L"AlphaSampleDepth", track.m_alphaSampleDepth);
    xml.value(L"AlphaTransparency", track.m_alphaTransparency);
    xml.value(L"AlphaPremultiplied", track.m_alphaPremultiplied);
    xml.ratio(L"DisplayAspectRatio", track.m_displayAspectRatio);
    xml.value(L"ActiveFormatDescriptor", track.m_activeFormatDescriptor);
    xml.list(L"AlternativeCenterCuts", L"AlternativeCenterCut", track.m_alternativeCenterCuts);
    xml.value(L"TransferCharacteristic", track.m_transferCharacteristic);
    xml.value(L"CodingEquations", track.m_codingEquations);
    xml.value(L"ColorPrimaries", track.m_colorPrimaries);
    xml.value(L"FieldDominance", track.m_fieldDominance);
    xml.record(L"ZuvoSourceBox", track.m_sourceBox, boundsBoxFields);
    xml.record(L"ZuvoEssenceBox", track.m_essenceBox, boundsBoxFields);
    xml.record(L"ZuvoValidBox", track.m_validBox, boundsBoxFields);
};

// The order of these calls, and of the fields inside each list, is the order in which the elements
// are written.
constexpr auto pictureFields = [](auto& xml, auto& track) {
    codingFields(xml, track);
    rasterFields(xml, track);
    presentationFields(xml, track);
};

} // namespace

PictureTrackInfo::PictureTrackInfo()
{
    m_trackType = ASSETINFO_TRACKTYPE_PICTURE;
}

void PictureTrackInfo::store(Kiv::ISerializer& serializer) const
{
    EssenceTrackInfo::store(serializer);
    FieldWriter xml(serializer);
    // The serializer's listener fills the bundle with derived values, which are never read back.
    xml.element(L"PictureExtensionBundle", [] {});
    pictureFields(xml, *this);
}

void PictureTrackInfo::load(const xercesc::DOMElement& element)
{
    EssenceTrackInfo::load(element);
    FieldReader xml(element);
    // The two records describe alternative kinds of component, so finding both is an error. The
    // test looks at the element itself and thus runs before any picture field is changed, but the
    // inherited fields have been loaded by then. `store` makes no such test and writes both
    // records if both are set.
    KIV_ENFORCE(!(xml.find(L"CDCIData") && xml.find(L"RGBAData")), InvalidElement,
                L"We cannot have CDCIData and RGBAData defined for same picture track.");
    pictureFields(xml, *this);
}

void PictureTrackInfo::copyPictureInfoFrom(const PictureTrackInfo& other)
{
    // Starts from a full copy of `other` and then puts back what the base classes of this track
    // hold. A picture field added to the class later is therefore carried over without a change
    // here. This track is untouched until the final move, and passing the track itself as `other`
    // leaves its values as they are.
    PictureTrackInfo merged(other);
    // The qualified call assigns just the base part of `merged`; a plain assignment would
    // overwrite the picture fields as well.
    merged.EssenceTrackInfo::operator=(*this);
    *this = std::move(merged);
}

PictureTrackInfo_ptr PictureTrackInfo::clone() const
{
    // The class is final, so the concrete type is known and no detour through `doClone` is needed.
    return std::make_shared<PictureTrackInfo>(*this);
}

PictureTrackInfo* PictureTrackInfo::doClone() const
{
    // Serves copies made through a base class; whoever calls it must take ownership of the raw
    // pointer.
    return new PictureTrackInfo(*this);
}

bool PictureTrackInfo::equals(const TrackInfo& other) const
{
    // `other` is passed on without a cast, so dealing with a track of another kind is left to
    // `compare`.
    return Utilities::ComparisonTools::compare(*this, other);
}

} // namespace Vantrel
