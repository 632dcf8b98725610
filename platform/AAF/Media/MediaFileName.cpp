/*
 * Puts a media file's name together from the cleaned clip name, the track, the last digits of the
 * file mob's ID and the number of the attempt. For one track only the attempt varies, so a caller
 * counts it up until a name is free.
 */
#include "platform/AAF/Media/MediaFileName.h"

#include "platform/AAF/Features.h"

namespace Moravel14::Zuvo::Generic {
namespace {

/// Keeps to what any file system takes, and to a length that fits 255 bytes of UTF-8 with all that follows it.
std::wstring harmless(const std::wstring& name)
{
    constexpr std::size_t longest = 48;
    constexpr std::wstring_view reserved = L"/\\:*?\"<>|%\x7F";
    std::wstring kept = name.substr(0, longest);
    for (wchar_t& character : kept) {
        if (character < L' ' || reserved.find(character) != reserved.npos)
            character = L'_';
    }
    // A name of nothing but dots, spaces and dashes is erased whole and gets no underscore, while
    // "-Take 1" becomes "Take 1_".
    kept.erase(0, kept.find_first_not_of(L". -"));
    return kept.empty() ? kept : kept + L"_";
}

std::wstring trackName(const TrackIndex& track)
{
    // Tracks count from 0 but are named from 1, with at least two digits: video track 0 gives
    // "V01", track 99 gives "V100".
    const std::wstring number = std::to_wstring(track.number + 1);
    return (IsVideoTrack(track)   ? L"V"
            : IsAudioTrack(track) ? L"A"
                                  : L"D") +
           (number.size() < 2 ? L"0" + number : number);
}

} // namespace

std::wstring mediaFileName(const Filelist& filelist, const MediaTrack& track, unsigned attempt)
{
    const std::size_t digits = Features::isFeatureActive(Features::MEDIA_STORAGE_EXTENDED_NAME_ID) ? 32 : 8;
    const std::wstring id = track.ownerMobID().umid().toString(MXF::SDK::Types::StringRepresentation::PlainHex);
    return harmless(filelist.name()) + trackName(track.trackIndex()) + L"." + id.substr(id.size() - digits) +
           (attempt == 0 ? L"" : L"-" + std::to_wstring(attempt)) + L".mxf";
}

} // namespace Moravel14::Zuvo::Generic
