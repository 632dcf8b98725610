#pragma once

#include "Core/Rates.h"
#include "Model/Forward.h"
#include "platform/MXF/Types/UMID32.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

/// Real media for the test plug-in: MPEG-2 long-GOP pictures (a key picture every 12, no B pictures), the same
/// pictures as ffmpeg decodes them to UYVY, and two channels of 24-bit PCM, all made by ffmpeg.
struct ClipMedia {
    static constexpr std::uint32_t width = 128;
    static constexpr std::uint32_t height = 96;
    static constexpr std::uint32_t gopSize = 12;

    /// Each coded picture, as ffprobe splits the stream.
    std::vector<std::string> pictures;
    std::vector<bool> keyPictures;
    /// Each decoded picture.
    std::vector<std::string> decodedPictures;
    std::string pcm;

    std::uint64_t soundSamples() const { return pcm.size() / 6; }
};

/// 50 pictures and two seconds of sound, at 25 frames per second.
const ClipMedia& clipMedia();
/// The file of the decoded pictures, raw UYVY.
std::string clipPictures();

/// The file mob of the clip files written below.
MXF::SDK::Types::UMID32 testPackageUMID(std::uint8_t number = 1);

/// A clip file of the test plug-in, with a picture track when `withPicture` and then a sound track. `pictureCount`
/// and `soundSamples` shorten the media; the AAF is handed out as it stands. `rate` is the edit rate that the clip
/// states for the same media.
void writeTestClip(const std::string& path, const MXF::SDK::Types::UMID32& package, const std::string& aaf,
                   bool withPicture = true, std::size_t pictureCount = SIZE_MAX,
                   std::uint64_t soundSamples = UINT64_MAX, const Vantrel::Rational32& rate = Vantrel::Core::RATE_25);

/// The AAF that the test plug-in hands out for such a clip: a master mob of that name over a tape whose timecode
/// starts at `tapeStart` frames, and one file mob, the package, whose descriptors name the media file and the test
/// plug-in's class as media container.
std::string testClipAAF(const std::wstring& mediaFile, const MXF::SDK::Types::UMID32& package, bool withPicture,
                        std::int64_t tapeStart, const std::wstring& name,
                        const Vantrel::Rational32& rate = Vantrel::Core::RATE_25);

/// The description that an AAF of such a clip gives: its tracks as the extractor would describe them, all of one
/// package in `mediaFile`, carrying the test plug-in's class as media container.
Vantrel::AssetInfo_ptr testClipAssetInfo(const std::wstring& mediaFile, const MXF::SDK::Types::UMID32& package,
                                         bool withPicture = true);

/// Makes the library's component factory offer the test plug-in's classes. Once per process.
void registerTestPlugin();

} // namespace TestSupport
