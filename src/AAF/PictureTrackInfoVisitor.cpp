/*
 * Copies what a picture descriptor states into a PictureTrackInfo. The generic visit takes sizes,
 * offsets, labels and framing boxes, has them checked, then settles the aspect ratio and the
 * essence encoding. The CDCI and RGBA visits add colour model, component depth, subsampling and
 * reference levels, and the MPEG visit adds a bit rate. Colour model and depth go into the track's
 * compressed data, which these visits fill but do not create, so it must exist before they run.
 * Most absent properties leave the track as it was, while a few get a fixed default.
 */
#include "AAF/TrackInfoVisitors.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/PictureTrackInfo.h"
#include "platform/AAF/Descriptors/MediaInfo.h"
#include "platform/AAF/Descriptors/PictureUtils.h"

#include <map>

namespace Vantrel::AAF::TrackInfoVisitors {

using MXF::SDK::Templates::Rational32;

namespace {

using StoredBox = MXF::SDK::Types::BoundsBox;

// Prints the two stored terms without building a Rational32, so that a term with a denominator of
// 0 can still be logged.
std::wstring termText(const StoredBox::Fraction& term)
{
    return KIV_TEXT(term.numerator << L'/' << term.denominator);
}

std::wstring ratioText(const Rational32& ratio)
{
    const Rational32 reduced(ratio.numerator(), ratio.denominator());
    return KIV_TEXT(reduced.numerator() << L'/' << reduced.denominator());
}

/// A framing box that cannot be used is dropped, for the handlers to compute it again.
std::optional<BoundsBox> convertMoravelBoundsBox(const StoredBox& box, const wchar_t* name)
{
    // One zero denominator drops the whole box. A zero numerator is fine: a position of 0/1
    // passes, 0/0 does not.
    if (box.height.denominator == 0 || box.width.denominator == 0 || box.positionX.denominator == 0 ||
        box.positionY.denominator == 0) {
        VANTREL_LOG_WARN(L"Invalid input " << name << L"found with the following values: " << L"Width : "
                                           << termText(box.width) << L"Height: " << termText(box.height)
                                           << L"PositionX: " << termText(box.positionX) << L"PositionY: "
                                           << termText(box.positionY));
        return std::nullopt;
    }
    // Reached only when all four denominators are nonzero, so no Rational32 is built over 0.
    const auto value = [](const StoredBox::Fraction& term) { return Rational32(term.numerator, term.denominator); };
    // Position comes before size here, unlike the order in the check and the warning above.
    return BoundsBox{value(box.positionX), value(box.positionY), value(box.width), value(box.height)};
}

// An absent box leaves the field alone, but a stored box that cannot be used clears it, because
// the empty result is assigned too.
void readBox(const std::optional<StoredBox>& stored, const wchar_t* name, std::optional<BoundsBox>& field)
{
    if (stored)
        field = convertMoravelBoundsBox(*stored, name);
}

// Tests presence, not value: a stated 0 is copied, while an absent property keeps whatever the
// field held before.
template <class Field, class Value>
void copyIfPresent(Field& field, const std::optional<Value>& value)
{
    if (value)
        field = *value;
}

/// The depth of each component code that a pixel layout names; a later entry for a code counts.
std::map<std::uint8_t, std::uint32_t> componentDepths(const std::optional<Descriptors::RGBALayout>& layout)
{
    // Stays empty both without a layout and for a layout with no active entries, so callers need
    // not tell the two apart.
    std::map<std::uint8_t, std::uint32_t> depths;
    if (layout) {
        for (std::size_t i = 0, count = layout->activeCount(); i < count; ++i)
            depths[layout->get(i).code] = layout->get(i).depth;
    }
    return depths;
}

// Further codes do not matter: a layout of R, G, B and A has all of R, G and B.
bool hasAll(const std::map<std::uint8_t, std::uint32_t>& depths, std::initializer_list<std::uint8_t> codes)
{
    for (const std::uint8_t code : codes) {
        if (!depths.contains(code))
            return false;
    }
    return true;
}

// Call it only after hasAll has confirmed the three codes, since at() throws std::out_of_range for
// a missing one.
bool equalDepths(const std::map<std::uint8_t, std::uint32_t>& depths, std::uint8_t a, std::uint8_t b, std::uint8_t c)
{
    return depths.at(a) == depths.at(b) && depths.at(b) == depths.at(c);
}

// Component codes that are not letters. Being above 0x7F, they cannot be mistaken for 'Y' or
// another ASCII code in the same map.
constexpr std::uint8_t cieX = 0xD8, cieY = 0xD9, cieZ = 0xDA;

} // namespace

PictureTrackInfoVisitor::PictureTrackInfoVisitor(PictureTrackInfo& track)
    : EssenceTrackInfoVisitor(track), m_picture(track)
{
}

void PictureTrackInfoVisitor::visit(const Descriptors::GenericPictureEssenceDescriptor& descriptor)
{
    EssenceTrackInfoVisitor::visit(descriptor);
    const Descriptors::GenericPictureEssenceDescriptor& d = descriptor;
    PictureTrackInfo& track = m_picture;

    copyIfPresent(track.m_signalStandard, d.signalStandard());
    // Unlike the optional sizes below, the stored size is always written, and an absent one
    // becomes 0.
    track.m_storedWidth = d.storedWidth().value_or(0);
    track.m_storedHeight = d.storedHeight().value_or(0);
    copyIfPresent(track.m_sampledXOffset, d.sampledXOffset());
    copyIfPresent(track.m_sampledYOffset, d.sampledYOffset());
    copyIfPresent(track.m_sampledWidth, d.sampledWidth());
    copyIfPresent(track.m_sampledHeight, d.sampledHeight());
    copyIfPresent(track.m_displayXOffset, d.displayXOffset());
    copyIfPresent(track.m_displayYOffset, d.displayYOffset());
    copyIfPresent(track.m_displayWidth, d.displayWidth());
    copyIfPresent(track.m_displayHeight, d.displayHeight());
    copyIfPresent(track.m_activeWidth, d.activeWidth());
    copyIfPresent(track.m_activeHeight, d.activeHeight());
    copyIfPresent(track.m_activeXOffset, d.activeXOffset());
    copyIfPresent(track.m_activeYOffset, d.activeYOffset());
    // Sees the sizes and offsets copied above and nothing from below. A further stated value that
    // this check is to cover has to be copied before this line.
    PictureTrackInfoHandler::requirePossibleStatedValues(track);
    track.m_vcid = Descriptors::FileDescriptorUtils::computeVCID(d);
    // An absent layout gets a marker of its own, so that it is not taken for one that the file
    // states.
    track.m_frameLayout = d.frameLayout().value_or(PictureTrackInfo::UNSET_FRAME_LAYOUT);
    // Each entry falls back to 0 separately: a map holding just 21 becomes {21, 0}.
    track.m_videoLineMap = {d.videoLineMap(0).value_or(0), d.videoLineMap(1).value_or(0)};
    copyIfPresent(track.m_alphaTransparency, d.alphaTransparency());
    copyIfPresent(track.m_alphaPremultiplied, d.zuvoAlphaPremultiplied());
    readAspectRatio(d);
    copyIfPresent(track.m_activeFormatDescriptor, d.activeFormatDescriptor());
    // Appends to the list, so visiting a second descriptor with the same track adds its cuts to
    // those already there.
    for (const MXF::SDK::Types::UniversalLabel& cut : d.alternativeCenterCuts())
        track.m_alternativeCenterCuts.push_back(cut);
    copyIfPresent(track.m_transferCharacteristic, d.captureGamma());
    copyIfPresent(track.m_codingEquations, d.codingEquations());
    copyIfPresent(track.m_colorPrimaries, d.colorPrimaries());
    copyIfPresent(track.m_fieldDominance, d.fieldDominance());
    // The names serve only the warning about a box that cannot be used.
    readBox(d.zuvoSourceBox(), L"SourceBox", track.m_sourceBox);
    readBox(d.zuvoEssenceBox(), L"EssenceBox", track.m_essenceBox);
    readBox(d.zuvoValidBox(), L"ValidBox", track.m_validBox);
    // Comes last, when everything this visit copies is already on the track.
    deducePictureEssenceEncoding(d);
}

/// The framing boxes say more exactly what is displayed than the aspect-ratio property, which writers round.
void PictureTrackInfoVisitor::readAspectRatio(const Descriptors::GenericPictureEssenceDescriptor& descriptor)
{
    // Computed from the descriptor itself and not from the boxes on the track, so a box dropped by
    // readBox has no influence here.
    const Rational32 framed = Descriptors::GenericPictureEssenceDescriptorUtils::imageAspectRatio(descriptor);
    const std::optional<Rational32> stated = descriptor.aspectRatio();
    // Only a disagreement is logged. With 4/3 stated and 16/9 framed, the warning appears and 16/9
    // is kept; with nothing stated, 16/9 is kept silently.
    if (stated && !(*stated == framed)) {
        VANTREL_LOG_WARN(L"Aspect ratio property in the picture descriptor says "
                         << ratioText(*stated)
                         << L" but interpretation of the image aspect ratio based on the Zuvo Framing Boxes is "
                            L"indicating "
                         << ratioText(framed)
                         << L". The Framing Boxes information is taking precedence and thus this is the one being "
                            L"preserved.");
    }
    PictureTrackInfoHandler::setAspectRatio(m_picture, framed.numerator(), framed.denominator());
}

void PictureTrackInfoVisitor::visit(const Descriptors::CDCIDescriptor& descriptor)
{
    EssenceTrackInfoVisitor::visit(descriptor);
    PictureTrackInfo& track = m_picture;
    // Without compressed data there is nowhere to put model and depth, but alpha depth and levels
    // below are still read.
    if (track.m_compressedData) {
        track.m_compressedData->m_colorModel = COLORMODEL_YUV;
        track.m_compressedData->m_componentDepth = descriptor.componentDepth().value_or(0);
        track.m_compressedData->m_horizontalSubSampling = descriptor.horizontalSubsampling().value_or(0);
        // An absent vertical factor counts as 1, no vertical subsampling, while an absent
        // horizontal one stays visible as 0.
        track.m_compressedData->m_verticalSubsampling = descriptor.verticalSubsampling().value_or(1);
    }
    // A depth of 0 is treated like an absent one and does not replace an earlier alpha depth.
    if (const std::uint32_t alphaDepth = descriptor.alphaSampleDepth().value_or(0))
        track.m_alphaSampleDepth = alphaDepth;

    CDCIData levels;
    levels.m_colorSiting = descriptor.colorSiting();
    levels.m_blackRefLevel = descriptor.blackRefLevel();
    levels.m_whiteRefLevel = descriptor.whiteRefLevel();
    levels.m_colorRange = descriptor.colorRange();
    // Levels without content must not replace those that the track may already have.
    if (!levels.empty())
        track.m_cdciData = levels;
    // Has to follow the assignments above, which set the colour model and levels of the same
    // track.
    PictureTrackInfoHandler::takeIdentityEquationsOfJ2KAsRGB(track);
}

void PictureTrackInfoVisitor::visit(const Descriptors::MPEGVideoDescriptor& descriptor)
{
    EssenceTrackInfoVisitor::visit(descriptor);
    // The condition tests whether a bit rate is present, so a stated 0 is copied as well.
    if (const std::optional<std::uint32_t> bitRate = descriptor.bitRate())
        m_picture.m_videoBitRate = *bitRate;
}

void PictureTrackInfoVisitor::visit(const Descriptors::RGBADescriptor& descriptor)
{
    EssenceTrackInfoVisitor::visit(descriptor);
    PictureTrackInfo& track = m_picture;

    RGBAData levels;
    levels.m_componentMinRef = descriptor.componentMinRef();
    levels.m_componentMaxRef = descriptor.componentMaxRef();
    levels.m_alphaMinRef = descriptor.alphaMinRef();
    levels.m_alphaMaxRef = descriptor.alphaMaxRef();
    if (!levels.empty())
        track.m_rgbaData = levels;

    const std::map<std::uint8_t, std::uint32_t> depths = componentDepths(descriptor.pixelLayout());
    // Ends the visit before the layout is interpreted: the levels stored above stay RGBA levels,
    // and no alpha depth is taken from the layout.
    if (!track.m_compressedData)
        return;
    CompressedData& layout = *track.m_compressedData;
    // Every pixel of an RGBA layout has its own full set of components, so both factors are 1 even
    // when the layout is missing.
    layout.m_horizontalSubSampling = 1;
    layout.m_verticalSubsampling = 1;
    // With no components named, the colour model and depth already set remain.
    if (depths.empty())
        return;

    // The first complete set decides. R, G, B and A of 10 bits each give RGB with a depth of 10
    // and, at the end, an alpha depth of 10; R5 G6 B5 is rejected.
    if (hasAll(depths, {'R', 'G', 'B'})) {
        KIV_ENFORCE(equalDepths(depths, 'R', 'G', 'B'), InvalidFormat,
                    L"RGBALayout with components having different depths is not supported.");
        layout.m_colorModel = COLORMODEL_RGB;
        layout.m_componentDepth = depths.at('R');
    } else if (hasAll(depths, {'Y', 'U', 'V'})) {
        KIV_ENFORCE(equalDepths(depths, 'Y', 'U', 'V'), InvalidFormat,
                    L"RGBALayout with components having different depths is not supported.");
        layout.m_colorModel = COLORMODEL_YUV;
        layout.m_componentDepth = depths.at('Y');
        // Colour-difference components in an RGBA layout carry their levels as those of a CDCI descriptor.
        track.m_rgbaData.reset();
        // The component minimum becomes black and the maximum becomes white: 64 and 940 are stored
        // as black 64 and white 940. The alpha references went with the reset. If neither level is
        // stated, the track's earlier CDCI data stays.
        CDCIData cdciLevels;
        cdciLevels.m_blackRefLevel = descriptor.componentMinRef();
        cdciLevels.m_whiteRefLevel = descriptor.componentMaxRef();
        if (cdciLevels.hasColorLevels())
            track.m_cdciData = cdciLevels;
    } else if (hasAll(depths, {cieX, cieY, cieZ})) {
        // The depths must agree because the track holds a single component depth for all three.
        KIV_ENFORCE(equalDepths(depths, cieX, cieY, cieZ), InvalidFormat,
                    L"XYZ Color Layout with components having different depths is not supported.");
        layout.m_colorModel = COLORMODEL_XYZ;
        layout.m_componentDepth = depths.at(cieX);
    }
    // Independent of the colour model, so alpha is also taken from a layout that matches none of
    // the three sets. A depth of 0 counts as no alpha.
    if (const auto alpha = depths.find('A'); alpha != depths.end() && alpha->second != 0)
        track.m_alphaSampleDepth = alpha->second;
}

} // namespace Vantrel::AAF::TrackInfoVisitors
