#pragma once

#include "platform/Pixels/Image.h"

#include <memory>
#include <vector>

namespace Pixels {

/// The equations that relate YUV to RGB. Primaries and transfer functions are left as they are.
enum class Matrix : std::uint8_t { Rec601, Rec709 };

enum class Quality : std::uint8_t { Draft, Good, Best };

struct ConversionOptions {
    Matrix sourceMatrix = Matrix::Rec709;
    Matrix targetMatrix = Matrix::Rec709;
    Quality quality = Quality::Best;

    friend bool operator==(const ConversionOptions&, const ConversionOptions&) = default;
};

/// Converts layout, depth, chroma sampling, colour model, size and field order in one call. It keeps its filters and
/// working memory from picture to picture, so each thread needs one of its own. Throws `std::runtime_error`.
class Converter {
public:
    Converter();
    ~Converter();

    void convert(const ImageView& source, const ImageView& target, const ConversionOptions& options = {});

    /// Both pictures must be progressive or both interlaced. Fields are converted one by one and keep their order in
    /// time; where that alone puts them on the other lines, the picture moves by one line and no field is filtered.
    void convert(const Picture& source, const Picture& target, const ConversionOptions& options = {});

private:
    struct Placement;
    struct Filter;

    void convertPart(const ImageView& source, const ImageView& target, const Placement&, const ConversionOptions&);
    void resample(const ImageView& source, const ImageView& target, const Placement&, const ConversionOptions&);
    const Filter& filterFor(const ImageView& source, const ImageView& target, const Placement&,
                            const ConversionOptions&);

    std::vector<Filter> m_filters;
    ScratchImage m_unpackedSource;
    ScratchImage m_unpackedTarget;
    ScratchImage m_cinemaStage;
    AlignedMemory m_filterMemory;
};

/// The deepest integer samples that a layout holds.
constexpr unsigned deepestIntegerDepth = 16;

/// Whether integer samples of `fromDepth` bits become samples of `toDepth` bits by widening alone. That loses nothing,
/// and the converter does it alike wherever it runs, so an encoder, which converts every picture into its codec's
/// samples anyway, can take the shallower samples in place of a converter's step. A depth above the deepest integer is
/// none (ST 377-1 numbers floats from 253), and 0 is unknown.
constexpr bool widensIntegers(unsigned fromDepth, unsigned toDepth)
{
    return fromDepth != 0 && fromDepth < toDepth && toDepth <= deepestIntegerDepth;
}

} // namespace Pixels
