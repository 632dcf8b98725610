/*
 * Holds the table of VC-3 compression IDs and derives from it the size of a coded frame.
 * findCompression picks the entry, whose frameSize then either returns the tabled size or scales
 * it to the raster.
 */
#pragma once

#include <algorithm>
#include <cstdint>

namespace MXF::SDK::GenericContainer::VC3 {

/// One compression ID of ST 2019-1.
struct Compression {
    std::uint32_t id;
    std::uint32_t height; ///< 0 if any raster can be coded.
    bool interlaced;
    std::uint32_t hdFrameSize; ///< For any raster: the size of 1920 x 1080.
    std::uint8_t labelVersion;

    constexpr bool isResolutionIndependent() const { return height == 0; }

    /// The bytes of one frame at a constant bit rate and without alpha.
    constexpr std::uint64_t frameSize(std::uint32_t frameWidth, std::uint32_t frameHeight) const
    {
        constexpr std::uint64_t hdMacroblocks = 8160;
        constexpr std::uint64_t granule = 4096;
        // The raster arguments are ignored here: ID 1252, of 720 lines, gives its tabled 303104 as
        // it stands.
        if (!isResolutionIndependent())
            return hdFrameSize;
        // Partial macroblocks count as whole: 1920 x 1080 gives 120 * 68 = 8160. The ull keeps the
        // product below in 64 bits, which 3840 x 2160 already needs.
        const std::uint64_t macroblocks = ((frameWidth + 15ull) / 16) * ((frameHeight + 15ull) / 16);
        const std::uint64_t exact = macroblocks * hdFrameSize / hdMacroblocks;
        // Rounds to the nearest 4096 and returns at least 8192. ID 1271 at 3840 x 2160 has 32400
        // macroblocks, so 3643030 bytes become 889 * 4096 = 3641344.
        return std::max((exact + granule / 2) / granule * granule, 2 * granule);
    }
};

inline constexpr std::uint32_t rgbHDCompressionID = 1256;

inline constexpr Compression compressions[] = {
    {1235, 1080, false, 917504, 0x0A}, {1237, 1080, false, 606208, 0x0A}, {1238, 1080, false, 917504, 0x0A},
    {1241, 1080, true, 917504, 0x0A},  {1242, 1080, true, 606208, 0x0A},  {1243, 1080, true, 917504, 0x0A},
    {1244, 1080, true, 606208, 0x0D},  {1250, 720, false, 458752, 0x0A},  {1251, 720, false, 458752, 0x0A},
    {1252, 720, false, 303104, 0x0A},  {1253, 1080, false, 188416, 0x0A}, {1256, 1080, false, 1835008, 0x0D},
    {1258, 720, false, 212992, 0x0D},  {1259, 1080, false, 417792, 0x0D}, {1260, 1080, true, 417792, 0x0D},
    {1270, 0, false, 1835008, 0x0D},   {1271, 0, false, 917504, 0x0D},    {1272, 0, false, 917504, 0x0D},
    {1273, 0, false, 606208, 0x0D},    {1274, 0, false, 188416, 0x0D},
};

/// Null for an unknown ID.
constexpr const Compression* findCompression(std::uint32_t id)
{
    // A linear search, so the table's order doesn't matter, but IDs must be unique, as the first
    // match wins. The pointer is into the static table and stays valid.
    for (const Compression& compression : compressions) {
        if (compression.id == id)
            return &compression;
    }
    return nullptr;
}

} // namespace MXF::SDK::GenericContainer::VC3
