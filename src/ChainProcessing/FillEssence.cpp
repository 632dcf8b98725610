#include "ChainProcessing/FillEssence.h"

#include "DataIO/Sources/BlackPictureElementUnitSource.h"
#include "DataIO/Sources/EmptyST436DataElementUnitSource.h"
#include "DataIO/Sources/SilenceSoundElementUnitSource.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/DataTrackInfo.h"

namespace Vantrel::ChainProcessing {

namespace {

using Kiv::Basic::enumToWString;

// Both paths go through this check, so a data track that cannot be described cannot get a source
// either.
void enforceAncillaryData(const DataTrackInfo& track)
{
    const auto family = track.m_dataEssenceEncodingFamily;
    KIV_ENFORCE(family == DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_ANC, InvalidFormat,
                L"Cannot generate fill essence for data essence encoding family: " << enumToWString(family) << L".");
}

EssenceTrackInfo_ptr describeBlack(const PictureTrackInfo& track)
{
    auto fill = std::make_shared<PictureTrackInfo>();
    // The copy comes first, because it would otherwise overwrite the uncompressed settings made
    // below.
    fill->copyPictureInfoFrom(track);
    fill->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_UNCOMPRESSED;
    fill->m_compressedData.reset();
    fill->m_pixelFormat = DataIO::BlackPictureElementUnitSource::constructBlackPixelFormat(track);
    return fill;
}

EssenceTrackInfo_ptr describeSilence(const SoundTrackInfo& track)
{
    auto fill = std::make_shared<SoundTrackInfo>();
    fill->copySoundInfoFrom(track);
    fill->m_sampleRate = track.m_audioSamplingRate;
    // A PCM track keeps the encoding and wrapping copied from it; other sound is redescribed as
    // uncompressed in a WAV wrapping.
    if (!SoundTrackInfoHandler::isPCMAudio(track)) {
        fill->m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;
        fill->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382;
    }
    // Rebuilt for PCM too, so that the wave data agrees with the rate, channel count and bit depth
    // of the track.
    fill->m_waveData = SoundTrackInfoHandler::constructWaveData(track.m_audioSamplingRate, track.m_channelsCount,
                                                                track.m_quantizationBits);
    fill->m_mpegAudioData.reset();
    return fill;
}

EssenceTrackInfo_ptr describeEmptyData(const DataTrackInfo& track)
{
    enforceAncillaryData(track);
    auto fill = std::make_shared<DataTrackInfo>();
    // No sample rate is set here; `createFillTrackInfo` supplies one when it finds zero.
    fill->m_dataEssenceEncodingFamily = track.m_dataEssenceEncodingFamily;
    fill->m_dataEssenceEncoding = track.m_dataEssenceEncoding;
    return fill;
}

EssenceTrackInfo_ptr describeFill(const EssenceTrackInfo& track)
{
    if (const auto* picture = dynamic_cast<const PictureTrackInfo*>(&track))
        return describeBlack(*picture);
    if (const auto* sound = dynamic_cast<const SoundTrackInfo*>(&track))
        return describeSilence(*sound);
    if (const auto* data = dynamic_cast<const DataTrackInfo*>(&track))
        return describeEmptyData(*data);
    KIV_THROW(InvalidFormat,
              L"Cannot generate fill essence for track info type " << enumToWString(track.m_trackType) << L".");
}

} // namespace

EssenceTrackInfo_ptr createFillTrackInfo(const EssenceTrackInfo& track)
{
    EssenceTrackInfo_ptr fill = describeFill(track);
    fill->m_editRate = track.m_editRate;
    // Sound arrives with its audio sampling rate, so 48000 stays 48000. A description whose rate
    // is still zero gets the edit rate, which means one sample per edit unit: 25 for an edit rate
    // of 25.
    if (fill->m_sampleRate == 0)
        fill->m_sampleRate = track.m_editRate;
    fill->m_framePreCharge = 0;
    return fill;
}

DataIO::ElementUnitSource_ptr createFillElementUnitSource(const EssenceTrackInfo& track)
{
    if (const auto* picture = dynamic_cast<const PictureTrackInfo*>(&track)) {
        // The source is built from the track as given, with no conversion to an uncompressed
        // format on the way, so the format has to be suitable already.
        KIV_ENFORCE(!PictureTrackInfoHandler::isCompressed(*picture), InvalidFormat,
                    L"Vantrel doesn't support generating fill essence for compressed picture.");
        return std::make_shared<DataIO::BlackPictureElementUnitSource>(*picture);
    }
    if (const auto* sound = dynamic_cast<const SoundTrackInfo*>(&track)) {
        KIV_ENFORCE(SoundTrackInfoHandler::isPCMAudio(*sound), InvalidFormat,
                    L"Vantrel doesn't support generating fill essence for non-PCM sound.");
        return std::make_shared<DataIO::SilenceSoundElementUnitSource>(*sound);
    }
    if (const auto* data = dynamic_cast<const DataTrackInfo*>(&track)) {
        enforceAncillaryData(*data);
        // Nothing of the track is passed on: once the family is accepted, the source is the same
        // for any data track.
        return std::make_shared<DataIO::EmptyST436DataElementUnitSource>();
    }
    KIV_THROW(InvalidFormat, L"Vantrel doesn't support generating fill essence for the track info type: "
                                 << enumToWString(track.m_trackType) << L".");
}

} // namespace Vantrel::ChainProcessing
