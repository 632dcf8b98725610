/*
 * Builds test images as raw byte strings, converts them between buffer formats and measures how
 * far two buffers differ. Pictures are drawn once in planar float samples and then converted to
 * the requested format, so the drawing code needs no case for each layout. Both measures walk the
 * samples through one shared visitor. A size mismatch yields an empty string or the worst score
 * instead of an exception.
 */
#include "tests/platform/Pixels/TestPictures.h"

#include "platform/Pixels/Vectorised.h"
#include "tests/Support/Command.h"
#include "tests/Support/TempDirectory.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace TestPictures {
namespace {

using namespace Pixels;

// Takes its sample count from `a` alone, so callers must first check that both buffers have the
// same size.
template <class Visitor>
void visitDifferences(const std::string& a, const std::string& b, PixelLayout layout, Visitor visit)
{
    const auto* first = reinterpret_cast<const std::uint8_t*>(a.data());
    const auto* second = reinterpret_cast<const std::uint8_t*>(b.data());
    const bool words = layout.bytesPerSample() == 2;
    // Brings differences of 16-bit words to steps of the sample's own depth: High10 words 128
    // apart count as 2. The division truncates towards zero, so a gap under 64 counts as none.
    const int scale = layout.type == SampleType::High10 ? 64 : layout.type == SampleType::High12 ? 16 : 1;
    for (std::size_t i = 0, count = a.size() / layout.bytesPerSample(); i < count; ++i)
        visit(words ? (loadSample<std::uint16_t>(first, i) - loadSample<std::uint16_t>(second, i)) / scale
                    : first[i] - second[i]);
}

} // namespace

std::string numbered(const BufferFormat& format, unsigned number)
{
    const OrderTraits& traits = format.layout.traits();
    // The loops below write the colour planes at the same x and y, so these must all have the same
    // size.
    const BufferFormat floats{{*planarOrder(traits.model, 1, 1, traits.hasAlpha()), SampleType::Float},
                              format.width,
                              format.height,
                              format.scan};
    std::string bytes(floats.size(), '\0');
    const Picture picture = floats.view(bytes.data());
    const float chromaZero = traits.model == ColorModel::Yuv ? 0 : 0.5f;
    for (unsigned part = 0; part < picture.partCount(); ++part) {
        const ImageView& image = picture.parts[part];
        for (unsigned y = 0; y < image.height; ++y) {
            const float down = static_cast<float>(y) / image.height;
            for (unsigned x = 0; x < image.width; ++x) {
                const float across = static_cast<float>(x) / image.width;
                // Number 11 puts the block in column 3 of 8, lower half. Places repeat after 16
                // numbers, and images narrower than 8 pixels miss some columns.
                const bool inBlock = x * 8 / image.width == number % 8 && y * 2 / image.height == number / 8 % 2;
                storeSample(image.planes[0].row(y), x, (inBlock ? 0.7f : 0.2f + 0.2f * down) + (part == 0 ? 0.15f : 0));
                storeSample(image.planes[1].row(y), x, chromaZero + 0.15f * across);
                storeSample(image.planes[2].row(y), x, chromaZero - 0.15f * down);
                if (traits.hasAlpha())
                    storeSample(image.planes[3].row(y), x, across);
            }
        }
    }
    return converted(bytes, floats, format);
}

std::string converted(const std::string& bytes, const BufferFormat& from, const BufferFormat& to)
{
    if (bytes.size() != from.size())
        return {};
    std::string result(to.size(), '\0');
    Converter().convert(from.view(bytes.data()), to.view(result.data()));
    return result;
}

double psnr(const std::string& a, const std::string& b, PixelLayout layout)
{
    if (a.size() != b.size() || a.empty())
        return 0;
    std::int64_t squares = 0;
    // The 64-bit parameter matters: a 16-bit difference squared can overflow int.
    visitDifferences(a, b, layout, [&squares](std::int64_t difference) { squares += difference * difference; });
    const double peak = (1 << layout.depth()) - 1;
    // The small term keeps equal buffers from dividing by zero. 8-bit samples that are all off by
    // 1 give about 48.1 dB.
    return 10 * std::log10(peak * peak * static_cast<double>(a.size() / layout.bytesPerSample()) / (squares + 1e-9));
}

int maxDifference(const std::string& a, const std::string& b, PixelLayout layout)
{
    if (a.size() != b.size() || a.empty())
        return INT_MAX;
    int greatest = 0;
    visitDifferences(a, b, layout,
                     [&greatest](int difference) { greatest = std::max(greatest, std::abs(difference)); });
    return greatest;
}

std::string throughFfmpeg(const std::string& inputOptions, const std::string& input, const std::string& outputOptions)
{
    const TestSupport::TempDirectory folder;
    TestSupport::writeFile(folder.file("in"), input);
    // Options go in unquoted so that they can hold several arguments; only the paths are quoted.
    TestSupport::outputOf("ffmpeg -v error -xerror -err_detect explode -threads 1 " + inputOptions + " -i " +
                          TestSupport::shellQuoted(folder.file("in")) + " -vsync passthrough " + outputOptions + ' ' +
                          TestSupport::shellQuoted(folder.file("out")));
    return TestSupport::readFile(folder.file("out"));
}

} // namespace TestPictures
