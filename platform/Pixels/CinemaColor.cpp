/*
 * Changes colours pixel by pixel: each sample is raised to the source's gamma to give linear
 * light, the three lights are mixed by a matrix and scaled, and the result is coded with the
 * inverse of the target's gamma. Both directions run the same loop, with the gammas swapped, the
 * other matrix and the reciprocal gain.
 */
#include "platform/Pixels/CinemaColor.h"

#include "platform/Pixels/Vectorised.h"

#include <algorithm>
#include <cmath>

namespace Pixels {
namespace {

using Primaries = float[3][3];

constexpr Primaries rgbToXyz = {
    {0.4123908f, 0.3575843f, 0.1804808f}, {0.2126390f, 0.7151687f, 0.0721923f}, {0.0193308f, 0.1191948f, 0.9505322f}};
constexpr Primaries xyzToRgb = {{3.2409699f, -1.5373832f, -0.4986108f},
                                {-0.9692436f, 1.8759675f, 0.0415551f},
                                {0.0556301f, -0.2039770f, 1.0569715f}};

constexpr float videoGamma = 2.4f;
constexpr float cinemaGamma = 2.6f;
/// Reference white as a share of the highest luminance that can be coded.
constexpr float cinemaWhite = 48 / 52.37f;

void transform(const ImageView& image, float sourceGamma, const Primaries& matrix, float gain, float targetGamma)
{
    for (unsigned y = 0; y < image.height; ++y) {
        for (unsigned x = 0; x < image.width; ++x) {
            // All three samples are read before one is written, since the planes are changed in
            // place and each result needs all three.
            float light[3];
            for (unsigned c = 0; c < 3; ++c)
                light[c] = std::pow(std::max(0.0f, loadSample<float>(image.planes[c].row(y), x)), sourceGamma);
            for (unsigned c = 0; c < 3; ++c) {
                const float mixed = matrix[c][0] * light[0] + matrix[c][1] * light[1] + matrix[c][2] * light[2];
                // Negative light, which colours outside the target's gamut give, is cut to 0, as
                // its fractional power would be NaN. Nothing is cut at the top. For white (1, 1,
                // 1) the second row of rgbToXyz sums to 1, times 48 / 52.37 is 0.9166, and coded
                // with 1 / 2.6 gives about 0.967.
                storeSample(image.planes[c].row(y), x, std::pow(std::max(0.0f, gain * mixed), 1 / targetGamma));
            }
        }
    }
}

} // namespace

void rec709ToCinemaXyz(const ImageView& image)
{
    transform(image, videoGamma, rgbToXyz, cinemaWhite, cinemaGamma);
}

void cinemaXyzToRec709(const ImageView& image)
{
    transform(image, cinemaGamma, xyzToRgb, 1 / cinemaWhite, videoGamma);
}

} // namespace Pixels
