/*
 * Builds the block of delimiter, SPS and PPS for an intra track from a constant table. The track's
 * encoding gives the class, and its stored height and scan give the raster; together with the edit
 * rate they select a row, whose hexadecimal strings are decoded into a zeroed slice. The caller
 * gets one or two variants of the header, or an empty vector if the track matches no row.
 */
#include "Processors/Fixers/AVC/RP2027Headers.h"

#include "Core/Rates.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Log.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace Vantrel::Processors {
namespace {

using MXF::SDK::DataIO::Slice;

// There is no interlaced 720 raster, and rasterOf does not look at the scan for that height.
enum class Raster { P720, I1080, P1080 };

/// The parameter sets are NAL units with their start codes, in hexadecimal.
struct ParameterSets {
    // Holds 50 or 100, the values that classOf can give; a row is found only if class, raster and
    // rate all match exactly.
    int intraClass;
    Raster raster;
    Rational32 editRate;
    bool metWithoutStopBit; ///< Some encoders leave out the last byte of this SPS.
    std::string_view pps;
    std::string_view sps;
};

// One PPS serves all class 50 rows, while class 100 has one for 720 lines and another for 1080.
constexpr std::string_view class50PPS = "0000000168EE311211";
constexpr std::string_view class100PPS720 = "0000000168CE311211";
constexpr std::string_view class100PPS1080 = "0000000168CE3348D0";

// clang-format off
constexpr ParameterSets parameterSets[] = {
    {50, Raster::P720, Core::RATE_5994, true, class50PPS,
     "00000001676E1020A6D42032330C7118886210191986388C44302102564E6F37CDF9BF816BF37CDE6E6CD33C"
     "0F016EFFC000C00138C040405000003E90001D4C0840"},
    {50, Raster::P720, Core::RATE_50, true, class50PPS,
     "00000001676E1020A6D42032330C7118886210191986388C44302102564E6F37CDF9BF816BF37CDE6E6CD33C"
     "0F016EFFC000C00138C040405000000300100000064840"},
    {50, Raster::P720, Core::RATE_2997, true, class50PPS,
     "00000001676E1020A6D42032330C7118886210191986388C44302102564E6F37CDF9BF816BF37CDE6E6CD33C"
     "0F016EFFC000C00138C040405000003E90000EA60840"},
    {50, Raster::P720, Core::RATE_25, true, class50PPS,
     "00000001676E1020A6D42032330C7118886210191986388C44302102564E6F37CDF9BF816BF37CDE6E6CD33C"
     "0F016EFFC000C00138C04040500000030010000003032840"},
    {50, Raster::P720, Core::RATE_2398, true, class50PPS,
     "00000001676E1020A6D42032330C7118886210191986388C44302102564E6F37CDF9BF816BF37CDE6E6CD33C"
     "0F016EFFC000C00138C040405000003E90000BB80840"},
    {50, Raster::I1080, Core::RATE_2997, true, class50PPS,
     "00000001676E1028A6D42032330C7118886210191986388C44302102564E6E61873E734D980C03069C0B73E6"
     "C0B518630D39E05B02D4C6191A798C323424F0168113F7FF8001800271808080A000007D20001D4C1080"},
    {50, Raster::I1080, Core::RATE_25, true, class50PPS,
     "00000001676E1028A6D42032330C7118886210191986388C44302102564E6E61873E734D980C03069C0B73E6"
     "C0B518630D39E05B02D4C6191A798C323424F0168113F7FF8001800271808080A000000300200000065080"},
    {50, Raster::P1080, Core::RATE_2997, false, class50PPS,
     "00000001676E1028A6D42032330C7118886210191986388C44302102564E6F37CDF9BF816BF37CDE6E6CD33C"
     "05A0227E5FFC000C00138C04040500000303E90000EA6084"},
    {50, Raster::P1080, Core::RATE_25, false, class50PPS,
     "00000001676E1028A6D42032330C7118886210191986388C44302102564E6F37CDF9BF816BF37CDE6E6CD33C"
     "05A0227E5FFC000C00138C0404050000030001000003003284"},
    {50, Raster::P1080, Core::RATE_2398, false, class50PPS,
     "00000001676E1028A6D42032330C7118886210191986388C44302102564E6F37CDF9BF816BF37CDE6E6CD33C"
     "05A0227E5FFC000C00138C04040500000303E90000BB8084"},
    {100, Raster::P720, Core::RATE_5994, false, class100PPS720,
     "00000001677A1029B6D4202A331DC762A1084054663B8EC542021025642C89E885E4214B90830695D1064697"
     "20C8D7430811C21E4C910F014016EC078C04040500000303E90001D4C084"},
    {100, Raster::P720, Core::RATE_50, false, class100PPS720,
     "00000001677A1029B6D4202A331DC762A1084054663B8EC542021025642C89E885E4214B90830695D1064697"
     "20C8D7430811C21E4C910F014016EC078C0404050000030001000003006484"},
    {100, Raster::P720, Core::RATE_2997, false, class100PPS720,
     "00000001677A1029B6D4202A331DC762A1084054663B8EC542021025642C89E885E4214B90830695D1064697"
     "20C8D7430811C21E4C910F014016EC078C04040500000303E90000EA6084"},
    {100, Raster::P720, Core::RATE_25, false, class100PPS720,
     "00000001677A1029B6D4202A331DC762A1084054663B8EC542021025642C89E885E4214B90830695D1064697"
     "20C8D7430811C21E4C910F014016EC078C0404050000030001000003003284"},
    {100, Raster::P720, Core::RATE_2398, false, class100PPS720,
     "00000001677A1029B6D4202A331DC762A1084054663B8EC542021025642C89E885E4214B90830695D1064697"
     "20C8D7430811C21E4C910F014016EC078C04040500000303E90000BB8084"},
    {100, Raster::I1080, Core::RATE_2997, true, class100PPS1080,
     "00000001677A1029B6D420223319C6632321011198CE33191821033A46656A6524ADE91232141A2634ADA441"
     "822301502B1A24694830402E111208C68C0441284C34F01E0113F2E03C6020202800001F480007530420"},
    {100, Raster::I1080, Core::RATE_25, true, class100PPS1080,
     "00000001677A1029B6D420223319C6632321011198CE33191821033A46656A6524ADE91232141A2634ADA441"
     "822301502B1A24694830402E111208C68C0441284C34F01E0113F2E03C602020280000030008000003019420"},
    {100, Raster::P1080, Core::RATE_2997, false, class100PPS1080,
     "00000001677A1029B6D420223319C6632321011198CE331918210256B93D7D7E4FE33F11F19E08B88C5443C0"
     "780227E2701E3010101400000FA40003A98210"},
    {100, Raster::P1080, Core::RATE_25, false, class100PPS1080,
     "00000001677A1029B6D420223319C6632321011198CE331918210256B93D7D7E4FE33F11F19E08B88C5443C0"
     "780227E2701E30101014000003000400000300CA10"},
    {100, Raster::P1080, Core::RATE_2398, false, class100PPS1080,
     "00000001677A1029B6D420223319C6632321011198CE331918210256B93D7D7E4FE33F11F19E08B88C5443C0"
     "780227E2701E3010101400000FA40002EE0210"},
};
// clang-format on

constexpr std::size_t digitsPerByte = 2;

// The number of digits must be even, since the loop ends only when `pair` meets the end exactly,
// and `bytes` needs room for half as many bytes. Nothing reports a character that is not a
// hexadecimal digit, so the strings in the table have to be right.
void decodeHex(std::string_view digits, std::uint8_t* bytes)
{
    for (const char* pair = digits.begin(); pair != digits.end(); pair += digitsPerByte)
        std::from_chars(pair, pair + digitsPerByte, *bytes++, 16);
}

// Lays the parts out at fixed places: the delimiter at 0, the SPS right behind it at 6, and the
// PPS at 256. An SPS may thus take at most 250 bytes before it would run into the PPS, which
// matters when a row is added.
Slice assembleRP2027_SPS_PPSHeader(std::string_view sps, std::string_view pps)
{
    constexpr std::size_t ppsOffset = 256;
    // Starting from zeros fills the gap between SPS and PPS and the rest behind the PPS with
    // padding that a byte stream allows ahead of the next start code.
    Slice header = Slice::zeroed(rp2027HeaderSize);
    std::ranges::copy(AVC_AUD_BUFFER, header.data());
    decodeHex(sps, header.data() + sizeof AVC_AUD_BUFFER);
    decodeHex(pps, header.data() + ppsOffset);
    return header;
}

// The unconstrained encodings are treated by their chroma format: 4:2:0 gets the headers of class
// 50 and 4:2:2 those of class 100. Any other encoding has no class, and so ends without a header.
std::optional<int> classOf(const PictureTrackInfo& track)
{
    using enum PictureTrackInfo::PictureEssenceEncoding;
    switch (track.m_pictureEssenceEncoding) {
    case ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_50:
    case ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_420_UNCONSTRAINED: return 50;
    case ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100:
    case ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_422_UNCONSTRAINED: return 100;
    default: return std::nullopt;
    }
}

std::optional<Raster> rasterOf(const PictureTrackInfo& track)
{
    // 1088 and 544 are 1080 and 540 rounded up to whole macroblocks of 16 lines, and the two
    // smaller heights are those of a single field. The height does not settle the scan, so a track
    // of 540 lines that does not count as interlaced becomes P1080.
    switch (track.m_storedHeight) {
    case 540:
    case 544:
    case 1080:
    case 1088: return PictureTrackInfoHandler::interlaced(track) ? Raster::I1080 : Raster::P1080;
    case 720: return Raster::P720;
    default: return std::nullopt;
    }
}

} // namespace

std::vector<Slice> createRP2027_SPS_PPSHeader(const PictureTrackInfo& track)
{
    const std::optional<int> intraClass = classOf(track);
    const std::optional<Raster> raster = rasterOf(track);
    // An empty optional compares unequal to every value, so an unknown class or raster needs no
    // check of its own: it matches no row and leads to the warning below. No two rows share class,
    // raster and rate, so their order does not matter.
    const auto sets = std::ranges::find_if(parameterSets, [&](const ParameterSets& row) {
        return row.intraClass == intraClass && row.raster == raster && row.editRate == track.m_editRate;
    });
    if (sets == std::end(parameterSets)) {
        // Gives the stored height rather than the raster, as there may be none; a track of 1088
        // lines is therefore logged as 1088. The class may be missing as well and then has a text
        // in its place.
        VANTREL_LOG_WARN(L"Unable to generate a synthetic SPS/PPS header for AVC "
                         << (intraClass ? std::to_wstring(*intraClass) : L"Unknown class") << L" - "
                         << track.m_storedHeight << (PictureTrackInfoHandler::interlaced(track) ? L"i" : L"p")
                         << L" Rate:" << track.m_editRate.numerator() << L"/" << track.m_editRate.denominator());
        // Not an error here: the caller has to be ready for an empty vector.
        return {};
    }

    // The complete header comes first, so a caller that needs just one can take the front.
    std::vector<Slice> variants{assembleRP2027_SPS_PPSHeader(sets->sps, sets->pps)};
    // Cutting two digits drops one byte of the SPS, and its place keeps the zero from the slice's
    // creation. The PPS does not move, so both variants have the same size and differ in that
    // single byte. The cut copy is derived here so that the table holds each SPS just once.
    if (sets->metWithoutStopBit)
        variants.push_back(
            assembleRP2027_SPS_PPSHeader(sets->sps.substr(0, sets->sps.size() - digitsPerByte), sets->pps));
    return variants;
}

} // namespace Vantrel::Processors
