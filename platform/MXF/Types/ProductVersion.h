/*
 * Holds the four version numbers and the release kind of a product as a small value that can be
 * compiled in as a constant. Only the release kind is checked on construction, and members change
 * only by assigning a whole new value.
 */
#pragma once

#include <cstdint>

namespace MXF::SDK::Types {

/// The version of a product that wrote a file (ST 377-1).
class ProductVersion {
public:
    // The values run from 0 without gaps, and the constructor tests only against
    // `RELEASE_PRIVATE`: 5 is kept, 6 becomes `RELEASE_UNKNOWN`. A kind added above it needs that
    // bound moved too.
    enum ReleaseVersion : std::uint16_t {
        RELEASE_UNKNOWN = 0,
        RELEASE_RELEASED = 1,
        RELEASE_DEVELOPMENT = 2,
        RELEASE_PATCHED = 3,
        RELEASE_BETA = 4,
        RELEASE_PRIVATE = 5,
    };

    constexpr ProductVersion() = default;

    /// A release kind that the standard does not know becomes `RELEASE_UNKNOWN`.
    constexpr ProductVersion(std::uint16_t major, std::uint16_t minor, std::uint16_t patch, std::uint16_t build,
                             unsigned release)
        : m_major(major), m_minor(minor), m_patch(patch), m_build(build),
          m_release(release <= RELEASE_PRIVATE ? static_cast<ReleaseVersion>(release) : RELEASE_UNKNOWN)
    {
    }

    constexpr std::uint16_t major() const { return m_major; }
    constexpr std::uint16_t minor() const { return m_minor; }
    constexpr std::uint16_t patch() const { return m_patch; }
    constexpr std::uint16_t build() const { return m_build; }
    constexpr ReleaseVersion releaseVersion() const { return m_release; }

    // Compares the stored kind, so versions built with the kinds 6 and 9 are equal if their
    // numbers are.
    friend constexpr bool operator==(const ProductVersion&, const ProductVersion&) = default;

private:
    std::uint16_t m_major = 0;
    std::uint16_t m_minor = 0;
    std::uint16_t m_patch = 0;
    std::uint16_t m_build = 0;
    ReleaseVersion m_release = RELEASE_UNKNOWN;
};

} // namespace MXF::SDK::Types
