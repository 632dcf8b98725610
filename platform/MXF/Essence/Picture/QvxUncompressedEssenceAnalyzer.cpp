/*
 * Translates the header in front of each uncompressed frame into a PictureFormat and the frame's
 * size. The edit rate is given to the constructor, as the header can't supply it, and the format's
 * own frame rate stays 0. The frame size is also kept for streamEditUnitSize.
 */
#include "platform/MXF/Essence/Picture/QvxUncompressedEssenceAnalyzer.h"

#include "platform/MXF/Essence/QvxUncompressedHeader.h"

#include <optional>
#include <utility>

namespace MXF::SDK::GenericContainer::QvxUncompressed {

QvxUncompressedEssenceAnalyzer::QvxUncompressedEssenceAnalyzer(DataIO::SliceSource_ptr source,
                                                               const Templates::Rational32& rate)
    : FramedAnalyzer(std::move(source), "Qvx uncompressed")
{
    editRate(rate);
}

Mapping QvxUncompressedEssenceAnalyzer::mapping() const
{
    return {containerLabel(0x0D, 0x1E, 0x01), ItemType::Picture, 0x18};
}

FramedAnalyzer::Frame QvxUncompressedEssenceAnalyzer::parseFrame()
{
    const std::optional<FrameHeader> header = FrameHeader::parse(look(0, FrameHeader::size).bytes());
    if (!header)
        reject("the frame header is missing");
    // Taken only while no format is known, so later frames don't change the size reported for the
    // stream.
    if (!hasFormat())
        m_frameSize = header->frameSize;

    PictureFormat format;
    format.width = header->width;
    format.height = header->height;
    // PictureFormat starts out progressive; any other scan that is not top field first is taken as
    // bottom field first.
    if (header->scan != FrameHeader::Scan::Progressive) {
        format.scan = header->scan == FrameHeader::Scan::TopFieldFirst ? PictureFormat::Scan::TopFieldFirst
                                                                       : PictureFormat::Scan::BottomFieldFirst;
    }
    if (header->colorModel == FrameHeader::ColorModel::Rgb)
        format.components = PictureFormat::Components::RGB;
    format.depth = header->componentDepth;
    // Alpha has no depth of its own: 10-bit components with alpha give 10 here, and 0 means no
    // alpha.
    format.alphaDepth = header->hasAlpha ? header->componentDepth : 0;
    // The defaults are 2 and 1, so even a frame without subsampling must set both.
    format.horizontalSubsampling = header->horizontalSubsampling;
    format.verticalSubsampling = header->verticalSubsampling;
    format.coding = pictureCodingLabel(0x0D, header->fixedPoint ? 0x03070200 : 0x03070100);
    return {header->frameSize, format};
}

} // namespace MXF::SDK::GenericContainer::QvxUncompressed
