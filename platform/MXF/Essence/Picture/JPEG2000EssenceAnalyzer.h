#pragma once

#include "platform/MXF/Essence/Picture/FramedAnalyzer.h"

#include <cstdint>

namespace MXF::SDK::GenericContainer::JPEG2000 {

/// JPEG 2000 codestreams (ISO/IEC 15444-1) as ST 422 wraps them. They tell neither frame rate, scan nor colour space.
class JPEG2000EssenceAnalyzer : public FramedAnalyzer {
public:
    /// Byte 15 of the container label.
    enum class WrappingScheme : std::uint8_t {
        InterlacedFrame = 4, ///< Two codestreams, one for each field, in an edit unit.
        ProgressiveFrame = 6,
    };

    enum class ColorSpace { YCbCr = 0, RGB = 1, XYZ = 2 };

    JPEG2000EssenceAnalyzer(DataIO::SliceSource_ptr source, const Templates::Rational32& editRate,
                            WrappingScheme wrappingScheme, ColorSpace colorSpace);

    Mapping mapping() const override;

protected:
    Frame parseFrame() override;
    bool mayStartWithZero() const override { return false; }

    /// Its first sub-descriptor is a `JPEG2000PictureSubDescriptor`.
    Metadata::Structural::FileDescriptor* createDescriptor(Metadata::PartitionMetadata& metadata) override;

private:
    /// The bodies of marker segments.
    struct MainHeader {
        DataIO::Slice size;
        DataIO::Slice codingStyle;
        DataIO::Slice quantization;
    };

    /// Each takes the offset at which its part starts and gives the one at which it ends.
    std::uint64_t passCodestream(std::uint64_t offset, MainHeader& header);
    std::uint64_t passSegment(std::uint64_t offset);
    std::uint64_t passTilePart(std::uint64_t offset);

    std::uint16_t wordAt(std::uint64_t offset);
    PictureFormat formatOf(const MainHeader& header) const;

    const WrappingScheme m_wrappingScheme;
    const ColorSpace m_colorSpace;
    MainHeader m_firstHeader;
};

} // namespace MXF::SDK::GenericContainer::JPEG2000
