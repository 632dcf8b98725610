/*
 * Writes a sound track's description to XML, reads it back, copies it and compares it. One generic
 * field list serves both directions, run by `store` with a `FieldWriter` and by `load` with a
 * `FieldReader`. Both let the base class handle its own elements first.
 */
#include "Model/SoundTrackInfo.h"

#include "Model/Comparison/ComparisonTools.h"
#include "Model/XMLFields.h"
#include "platform/MXF/Types/Factories.h"

namespace Vantrel {

namespace {

constexpr auto waveDataFields = [](auto& xml, auto& data) {
    xml.value(L"BlockAlign", data.m_blockAlign);
    xml.value(L"AvgBytesPerSecond", data.m_avgBytesPerSecond);
};

constexpr auto mpegAudioDataFields = [](auto& xml, auto& data) {
    xml.value(L"MPEGAudioBitRate", data.m_mpegAudioBitrate);
};

constexpr auto aes3DataFields = [](auto& xml, auto& data) {
    xml.list(L"ChannelStatusModeVector", L"ChannelStatusMode", data.m_channelStatusModeVector);
    xml.list(L"FixedChannelStatusDataVector", L"FixedChannelStatusData", data.m_fixedChannelStatusDataVector);
};

constexpr auto soundFields = [](auto& xml, auto& track) {
    xml.value(L"SoundEssenceEncoding", track.m_soundEssenceEncoding);
    xml.value(L"SoundEssenceWrapping", track.m_soundEssenceWrapping);
    xml.ratio(L"AudioSamplingRate", track.m_audioSamplingRate);
    xml.value(L"ChannelCount", track.m_channelsCount);
    xml.value(L"QuantizationBits", track.m_quantizationBits);
    xml.value(L"AudioRefLevel", track.m_audioRefLevel);
    xml.value(L"ReferenceImageEditRate", track.m_referenceImageEditRate);
    xml.value(L"ReferenceAudioAlignmentLevel", track.m_referenceAudioAlignmentLevel);
    // Only the UUID of a channel is stored, so after loading `trackOrder` and `channelOrder` are
    // 0. The reader makes each entry with a fresh UUID and then overwrites it.
    xml.list(L"AudioChannelData", L"ChannelUUID", track.m_channelData, &SoundChannelData::channelUUID);
    xml.record(L"WaveData", track.m_waveData, waveDataFields);
    xml.record(L"MPEGAudioData", track.m_mpegAudioData, mpegAudioDataFields);
    xml.record(L"AES3Data", track.m_aes3Data, aes3DataFields);
};

} // namespace

SoundChannelData::SoundChannelData() : channelUUID(MXF::SDK::Types::Factories::UID::generateUUID()) {}

SoundTrackInfo::SoundTrackInfo()
{
    // `qv_track_cast` tests this value before it casts, so a sound track without it would come
    // back as null.
    m_trackType = ASSETINFO_TRACKTYPE_SOUND;
}

void SoundTrackInfo::store(Kiv::ISerializer& serializer) const
{
    EssenceTrackInfo::store(serializer);
    FieldWriter xml(serializer);
    soundFields(xml, *this);
}

void SoundTrackInfo::load(const xercesc::DOMElement& element)
{
    EssenceTrackInfo::load(element);
    FieldReader xml(element);
    soundFields(xml, *this);
}

void SoundTrackInfo::copySoundInfoFrom(const SoundTrackInfo& other)
{
    SoundTrackInfo merged(other);
    // The copy of the other track gets this track's base part and then replaces this track whole,
    // so a field added to the class is carried over without a change here.
    merged.EssenceTrackInfo::operator=(*this);
    *this = std::move(merged);
}

SoundTrackInfo_ptr SoundTrackInfo::clone() const
{
    return std::make_shared<SoundTrackInfo>(*this);
}

// Serves `TrackInfo::clone`, which takes ownership of the raw pointer, so a copy made through a
// base pointer keeps the sound fields.
SoundTrackInfo* SoundTrackInfo::doClone() const
{
    return new SoundTrackInfo(*this);
}

bool SoundTrackInfo::equals(const TrackInfo& other) const
{
    return Utilities::ComparisonTools::compare(*this, other);
}

} // namespace Vantrel
