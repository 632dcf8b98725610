/*
 * Puts a track's format into one line; picture and sound tracks go to their handlers, and data
 * tracks are written out here.
 */
#include "Descriptions/FormatDescription.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Text.h"
#include "Model/DataTrackInfo.h"

namespace Vantrel {

namespace {

// Handed to the handlers too, so that the lines of all three kinds are divided alike.
constexpr const wchar_t* separator = L", ";

} // namespace

std::wstring formatDescription(const PictureTrackInfo& track)
{
    return PictureTrackInfoHandler::formatDescription(track, separator);
}

std::wstring formatDescription(const SoundTrackInfo& track)
{
    return SoundTrackInfoHandler::formatDescription(track, separator);
}

std::wstring formatDescription(const DataTrackInfo& track)
{
    return KIV_TEXT(track.m_editRate << separator << Kiv::Basic::enumToWString(track.m_dataEssenceEncodingFamily));
}

} // namespace Vantrel
