/*
 * Builds MPEG-2 edit units from hand-made start code segments and checks which leading part is
 * recognised as the sequence header. leadingOf turns the returned view into a string, so that the
 * table can compare it with a join of the same segments. The last test covers the opposite step,
 * in which a header is put in front of a unit that has none.
 */
#include "Utilities/Media/MPEG2SequenceHeader.h"

#include <gtest/gtest.h>

#include <string>

// The sequence header that leads an edit unit is taken whole, with what belongs to it, and nothing is read beyond the
// bytes given, however they end.

namespace {

using Vantrel::Utilities::EssenceUtilities::MPEG2::leadingSequenceHeader;
using Vantrel::Utilities::EssenceUtilities::MPEG2::prepended;

std::string code(unsigned char value, const std::string& body = "")
{
    // The length is given because the prefix begins with zero bytes, at which a C string would
    // end.
    return std::string("\0\0\1", 3) + static_cast<char>(value) + body;
}

const std::string header = code(0xB3, "\x78\x04\x38\x35\xff\xff\xe0\x18");
const std::string extension = code(0xB5, "\x14\x82\x00\x01\x00\x00");
const std::string userData = code(0xB2, "user");
const std::string group = code(0xB8, "\x00\x08\x00\x40");
const std::string picture = code(0x00, "\x00\x0f\xff\xf8");
const std::string slice = code(0x01, "\x12\x34");

std::string leadingOf(const std::string& unit)
{
    const auto bytes = reinterpret_cast<const std::uint8_t*>(unit.data());
    const std::span<const std::uint8_t> found = leadingSequenceHeader({bytes, unit.size()});
    // An empty result is returned before the bounds checks, since its pointer need not point into
    // the unit.
    if (found.empty())
        return "";
    // The result has to be a view into the unit itself, neither a copy nor a range that runs past
    // its end.
    EXPECT_GE(found.data(), bytes);
    EXPECT_LE(found.data() + found.size(), bytes + unit.size());
    return {reinterpret_cast<const char*>(found.data()), found.size()};
}

TEST(MPEG2SequenceHeader, IsTakenWithItsExtensionsAndUserDataUpToTheGroupOrPicture)
{
    const struct {
        const char* name;
        std::string unit;
        std::string expected;
    } cases[] = {
        {"before a group", header + extension + userData + group + picture + slice, header + extension + userData},
        {"before a picture", header + extension + picture + slice, header + extension},
        {"after a sequence end", code(0xB7) + header + extension + group + picture, header + extension},
        {"after stuffing", std::string(5, '\0') + header + group + picture, header},
        {"none, a picture first", group + picture + slice + header, ""},
        {"none, a slice first", slice + header, ""},
        {"cut off in the header", header.substr(0, 7), header.substr(0, 7)},
        {"cut off in its extension", header + extension.substr(0, 6), header + extension.substr(0, 6)},
        {"cut off in a prefix after it", header + std::string("\0\0", 2), header + std::string("\0\0", 2)},
        {"a prefix alone", std::string("\0\0\1", 3), ""},
        {"nothing", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(leadingOf(c.unit), c.expected) << c.name;
}

TEST(MPEG2SequenceHeader, IsPrependedToThePictureInOneNewSlice)
{
    const std::string unit = group + picture + slice;
    const MXF::SDK::DataIO::Slice joined =
        prepended({reinterpret_cast<const std::uint8_t*>(header.data()), header.size()},
                  MXF::SDK::DataIO::Slice::copyOf({reinterpret_cast<const std::uint8_t*>(unit.data()), unit.size()}));
    // One comparison over the whole length shows that header and unit lie in one contiguous run of
    // bytes, in that order.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(joined.data()), joined.size()), header + unit);
}

} // namespace
