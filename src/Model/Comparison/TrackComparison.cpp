#include "Model/Comparison/ComparisonTools.h"

#include "Model/Comparison/FieldComparison.h"
#include "Model/Comparison/TimeCodeText.h"
#include "Model/CompoundTrackInfo.h"
#include "Model/DataTrackInfo.h"
#include "Model/PhysicalSourceTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"

namespace Vantrel::Utilities {

namespace {

using Kiv::Basic::enumToWString;
using Kiv::Utilities::StringHelper;
using Label = FieldComparison::Label;
using MXF::SDK::Types::DataStream;
using MXF::SDK::Types::UMID32;

void commonFields(FieldComparison& fields, const TrackInfo& lhs, const TrackInfo& rhs)
{
    fields.named(L"TrackInfo::m_trackType", lhs.m_trackType, rhs.m_trackType);
    fields.value(L"TrackInfo::m_trackID", lhs.m_trackID, rhs.m_trackID);
    fields.value(L"TrackInfo::m_editRate", lhs.m_editRate, rhs.m_editRate);
}

void ownFields(FieldComparison& fields, const EssenceTrackInfo& lhs, const EssenceTrackInfo& rhs)
{
    fields.value(L"EssenceTrackInfo::m_sampleRate", lhs.m_sampleRate, rhs.m_sampleRate);
    fields.value(L"EssenceTrackInfo::m_mediaFile", lhs.m_mediaFile, rhs.m_mediaFile);
    fields.value(L"EssenceTrackInfo::m_essencePreCharge", lhs.m_essencePreCharge, rhs.m_essencePreCharge);
    fields.optional(L"EssenceTrackInfo::m_framePreCharge", lhs.m_framePreCharge, rhs.m_framePreCharge);
    fields.value(L"EssenceTrackInfo::m_boundedEditUnitSize", lhs.m_boundedEditUnitSize, rhs.m_boundedEditUnitSize);
    fields.optional(L"EssenceTrackInfo::m_mediaContainer", lhs.m_mediaContainer, rhs.m_mediaContainer);
    fields.optional(L"EssenceTrackInfo::m_mediaContainerGUID", lhs.m_mediaContainerGUID, rhs.m_mediaContainerGUID);
    fields.sequence(L"EssenceTrackInfo::m_physicalSourceTrackIDs", lhs.m_physicalSourceTrackIDs,
                    rhs.m_physicalSourceTrackIDs);
    fields.value(L"EssenceTrackInfo::m_packageUID", lhs.m_packageUID, rhs.m_packageUID,
                 [](const UMID32& id) { return id.toString(); });
    fields.value(L"EssenceTrackInfo::m_preFillerLength", lhs.m_preFillerLength, rhs.m_preFillerLength);
    fields.value(L"EssenceTrackInfo::m_postFillerLength", lhs.m_postFillerLength, rhs.m_postFillerLength);
}

void essenceFields(FieldComparison& fields, const EssenceTrackInfo& lhs, const TrackInfo& rhs)
{
    commonFields(fields, lhs, rhs);
    if (const auto* other = fields.sameType<EssenceTrackInfo>(rhs, L"Tracks", L"EssenceTrackInfo"))
        ownFields(fields, lhs, *other);
}

void ownFields(FieldComparison& fields, const CompressedData& lhs, const CompressedData& rhs)
{
    fields.value(L"m_colorModel", lhs.m_colorModel, rhs.m_colorModel);
    fields.value(L"m_componentDepth", lhs.m_componentDepth, rhs.m_componentDepth);
    fields.value(L"m_horizontalSubSampling", lhs.m_horizontalSubSampling, rhs.m_horizontalSubSampling);
    fields.value(L"m_verticalSubsampling", lhs.m_verticalSubsampling, rhs.m_verticalSubsampling);
}

void ownFields(FieldComparison& fields, const CDCIData& lhs, const CDCIData& rhs)
{
    fields.optional(L"PictureTrackInfo::m_colorSiting", lhs.m_colorSiting, rhs.m_colorSiting);
    fields.optional(L"PictureTrackInfo::m_blackRefLevel", lhs.m_blackRefLevel, rhs.m_blackRefLevel);
    fields.optional(L"PictureTrackInfo::m_whiteRefLevel", lhs.m_whiteRefLevel, rhs.m_whiteRefLevel);
    fields.optional(L"PictureTrackInfo::m_colorRange", lhs.m_colorRange, rhs.m_colorRange);
}

void ownFields(FieldComparison& fields, const RGBAData& lhs, const RGBAData& rhs)
{
    fields.optional(L"m_componentMaxRef", lhs.m_componentMaxRef, rhs.m_componentMaxRef);
    fields.optional(L"m_componentMinRef", lhs.m_componentMinRef, rhs.m_componentMinRef);
    fields.optional(L"m_alphaMaxRef", lhs.m_alphaMaxRef, rhs.m_alphaMaxRef);
    fields.optional(L"m_alphaMinRef", lhs.m_alphaMinRef, rhs.m_alphaMinRef);
}

void ownFields(FieldComparison& fields, const WaveData& lhs, const WaveData& rhs)
{
    fields.value(L"WaveData::m_blockAlign", lhs.m_blockAlign, rhs.m_blockAlign);
    fields.value(L"WaveData::m_avgBytesPerSecond", lhs.m_avgBytesPerSecond, rhs.m_avgBytesPerSecond);
}

void ownFields(FieldComparison& fields, const MPEGAudioData& lhs, const MPEGAudioData& rhs)
{
    fields.value(L"MPEGAudioData::m_mpegAudioBitrate", lhs.m_mpegAudioBitrate, rhs.m_mpegAudioBitrate,
                 [](std::optional<std::uint32_t> rate) { return rate ? std::to_wstring(*rate) : L"<nullopt>"; });
}

void ownFields(FieldComparison& fields, const AES3Data& lhs, const AES3Data& rhs)
{
    const auto compareBlocks = [&](const Label& label, const DataStream& left, const DataStream& right) {
        if (left != right)
            fields.difference(label.str() + L" differs:\n" + StringHelper::toString(left) + L" vs. " +
                              StringHelper::toString(right));
    };
    fields.sequence(L"AES3Data::m_channelStatusModeVector", lhs.m_channelStatusModeVector,
                    rhs.m_channelStatusModeVector);
    fields.sequence(L"AES3Data::m_fixedChannelStatusDataVector", lhs.m_fixedChannelStatusDataVector,
                    rhs.m_fixedChannelStatusDataVector, compareBlocks);
}

template <class Record>
void record(FieldComparison& fields, const Label& label, const std::optional<Record>& lhs,
            const std::optional<Record>& rhs)
{
    fields.optional(label, lhs, rhs, [&](const Record& left, const Record& right) { ownFields(fields, left, right); });
}

void box(FieldComparison& fields, std::wstring_view name, const std::optional<BoundsBox>& lhs,
         const std::optional<BoundsBox>& rhs)
{
    const Label owner = L"PictureTrackInfo::";
    const Label label(owner, name);
    fields.optional(label, lhs, rhs, [&](const BoundsBox& left, const BoundsBox& right) {
        fields.value({label, L"PositionX"}, left.m_positionX, right.m_positionX);
        fields.value({label, L"PositionY"}, left.m_positionY, right.m_positionY);
        fields.value({label, L"Width"}, left.m_width, right.m_width);
        fields.value({label, L"Height"}, left.m_height, right.m_height);
    });
}

std::wstring pixelFormatText(const IPixelFormat& format)
{
    return KIV_TEXT(L"{ " << enumToWString(format.componentOrder()) << L"/" << enumToWString(format.componentType())
                          << L" }");
}

void codingFields(FieldComparison& fields, const PictureTrackInfo& lhs, const PictureTrackInfo& rhs)
{
    fields.named(L"PictureTrackInfo::m_pictureEssenceEncoding", lhs.m_pictureEssenceEncoding,
                 rhs.m_pictureEssenceEncoding);
    fields.value(L"PictureTrackInfo::m_vcid", lhs.m_vcid, rhs.m_vcid);
    fields.optional(L"PictureTrackInfo::m_signalStandard", lhs.m_signalStandard, rhs.m_signalStandard);
    fields.value(L"PictureTrackInfo::m_videoBitRate", lhs.m_videoBitRate, rhs.m_videoBitRate);
    fields.value(L"PictureTrackInfo::m_maxBitRate", lhs.m_maxBitRate, rhs.m_maxBitRate);
    record(fields, L"PictureTrackInfo::m_compressedData", lhs.m_compressedData, rhs.m_compressedData);
    const Label pixelFormat = L"PictureTrackInfo::m_pixelFormat";
    fields.optional(pixelFormat, lhs.m_pixelFormat, rhs.m_pixelFormat, [&](const auto& left, const auto& right) {
        fields.value(pixelFormat, left, right, pixelFormatText);
    });
    record(fields, L"PictureTrackInfo::m_cdciData", lhs.m_cdciData, rhs.m_cdciData);
    record(fields, L"PictureTrackInfo::m_rgbaData", lhs.m_rgbaData, rhs.m_rgbaData);
}

void rasterFields(FieldComparison& fields, const PictureTrackInfo& lhs, const PictureTrackInfo& rhs)
{
    fields.value(L"PictureTrackInfo::m_frameLayout", lhs.m_frameLayout, rhs.m_frameLayout);
    fields.value(L"PictureTrackInfo::m_sampledTopness", lhs.m_sampledTopness, rhs.m_sampledTopness);
    fields.value(L"PictureTrackInfo::m_storedWidth", lhs.m_storedWidth, rhs.m_storedWidth);
    fields.value(L"PictureTrackInfo::m_storedHeight", lhs.m_storedHeight, rhs.m_storedHeight);
    fields.value(L"PictureTrackInfo::m_sampledWidth", lhs.m_sampledWidth, rhs.m_sampledWidth);
    fields.value(L"PictureTrackInfo::m_sampledHeight", lhs.m_sampledHeight, rhs.m_sampledHeight);
    fields.value(L"PictureTrackInfo::m_sampledXOffset", lhs.m_sampledXOffset, rhs.m_sampledXOffset);
    fields.value(L"PictureTrackInfo::m_sampledYOffset", lhs.m_sampledYOffset, rhs.m_sampledYOffset);
    fields.value(L"PictureTrackInfo::m_displayWidth", lhs.m_displayWidth, rhs.m_displayWidth);
    fields.value(L"PictureTrackInfo::m_displayHeight", lhs.m_displayHeight, rhs.m_displayHeight);
    fields.value(L"PictureTrackInfo::m_displayXOffset", lhs.m_displayXOffset, rhs.m_displayXOffset);
    fields.value(L"PictureTrackInfo::m_displayYOffset", lhs.m_displayYOffset, rhs.m_displayYOffset);
    fields.value(L"PictureTrackInfo::m_videoLineMap[0]", lhs.m_videoLineMap[0], rhs.m_videoLineMap[0]);
    fields.value(L"PictureTrackInfo::m_videoLineMap[1]", lhs.m_videoLineMap[1], rhs.m_videoLineMap[1]);
}

void presentationFields(FieldComparison& fields, const PictureTrackInfo& lhs, const PictureTrackInfo& rhs)
{
    fields.optional(L"PictureTrackInfo::m_alphaSampleDepth", lhs.m_alphaSampleDepth, rhs.m_alphaSampleDepth);
    fields.optional(L"PictureTrackInfo::m_alphaTransparency", lhs.m_alphaTransparency, rhs.m_alphaTransparency);
    fields.optional(L"PictureTrackInfo::m_alphaPremultiplied", lhs.m_alphaPremultiplied, rhs.m_alphaPremultiplied);
    fields.value(L"PictureTrackInfo::m_displayAspectRatio", lhs.m_displayAspectRatio, rhs.m_displayAspectRatio);
    fields.optional(L"PictureTrackInfo::m_activeFormatDescriptor", lhs.m_activeFormatDescriptor,
                    rhs.m_activeFormatDescriptor);
    fields.optional(L"PictureTrackInfo::m_transferCharacteristic", lhs.m_transferCharacteristic,
                    rhs.m_transferCharacteristic);
    fields.optional(L"PictureTrackInfo::m_codingEquations", lhs.m_codingEquations, rhs.m_codingEquations);
    fields.optional(L"PictureTrackInfo::m_colorPrimaries", lhs.m_colorPrimaries, rhs.m_colorPrimaries);
    fields.optional(L"PictureTrackInfo::m_fieldDominance", lhs.m_fieldDominance, rhs.m_fieldDominance);
    box(fields, L"SourceBox", lhs.m_sourceBox, rhs.m_sourceBox);
    box(fields, L"EssenceBox", lhs.m_essenceBox, rhs.m_essenceBox);
    box(fields, L"ValidBox", lhs.m_validBox, rhs.m_validBox);
}

void ownFields(FieldComparison& fields, const PictureTrackInfo& lhs, const PictureTrackInfo& rhs)
{
    codingFields(fields, lhs, rhs);
    rasterFields(fields, lhs, rhs);
    presentationFields(fields, lhs, rhs);
}

void ownFields(FieldComparison& fields, const SoundTrackInfo& lhs, const SoundTrackInfo& rhs)
{
    fields.named(L"SoundTrackInfo::m_soundEssenceEncoding", lhs.m_soundEssenceEncoding, rhs.m_soundEssenceEncoding);
    fields.named(L"SoundTrackInfo::m_soundEssenceWrapping", lhs.m_soundEssenceWrapping, rhs.m_soundEssenceWrapping);
    fields.value(L"SoundTrackInfo::m_audioSamplingRate", lhs.m_audioSamplingRate, rhs.m_audioSamplingRate);
    fields.value(L"SoundTrackInfo::m_channelsCount", lhs.m_channelsCount, rhs.m_channelsCount);
    fields.value(L"SoundTrackInfo::m_quantizationBits", lhs.m_quantizationBits, rhs.m_quantizationBits);
    fields.optional(L"SoundTrackInfo::m_audioRefLevel", lhs.m_audioRefLevel, rhs.m_audioRefLevel);
    record(fields, L"SoundTrackInfo::m_waveData", lhs.m_waveData, rhs.m_waveData);
    record(fields, L"SoundTrackInfo::m_mpegAudioData", lhs.m_mpegAudioData, rhs.m_mpegAudioData);
    record(fields, L"SoundTrackInfo::m_aes3Data", lhs.m_aes3Data, rhs.m_aes3Data);
}

void ownFields(FieldComparison& fields, const CompoundTrackInfo& lhs, const CompoundTrackInfo& rhs)
{
    const auto compareParts = [&](const auto& left, const auto& right) {
        fields.nested([&](std::wostream* out) { return ComparisonTools::compare(left, right, out); });
    };
    fields.optional(L"CompoundTrackInfo::m_pictureInfo", lhs.m_pictureInfo, rhs.m_pictureInfo, compareParts);
    fields.optional(L"CompoundTrackInfo::m_soundInfo", lhs.m_soundInfo, rhs.m_soundInfo, compareParts);
}

void ownFields(FieldComparison& fields, const DataTrackInfo& lhs, const DataTrackInfo& rhs)
{
    fields.named(L"DataTrackInfo::m_dataEssenceEncodingFamily", lhs.m_dataEssenceEncodingFamily,
                 rhs.m_dataEssenceEncodingFamily);
    fields.named(L"DataTrackInfo::m_dataEssenceEncoding", lhs.m_dataEssenceEncoding, rhs.m_dataEssenceEncoding);
}

template <class Track>
bool compareEssenceTracks(const Track& lhs, const TrackInfo& rhs, std::wostream* out, std::wstring_view typeName)
{
    FieldComparison fields(out);
    essenceFields(fields, lhs, rhs);
    if (const auto* other = fields.sameType<Track>(rhs, L"Tracks", typeName))
        ownFields(fields, lhs, *other);
    return fields.equal();
}

template <class Record>
bool compareRecords(const Record& lhs, const Record& rhs, std::wostream* out)
{
    FieldComparison fields(out);
    ownFields(fields, lhs, rhs);
    return fields.equal();
}

bool compareByDynamicType(const TrackInfo& lhs, const TrackInfo& rhs, std::wostream* out)
{
    if (const auto* picture = dynamic_cast<const PictureTrackInfo*>(&lhs))
        return ComparisonTools::compare(*picture, rhs, out);
    if (const auto* sound = dynamic_cast<const SoundTrackInfo*>(&lhs))
        return ComparisonTools::compare(*sound, rhs, out);
    if (const auto* compound = dynamic_cast<const CompoundTrackInfo*>(&lhs))
        return ComparisonTools::compare(*compound, rhs, out);
    if (const auto* data = dynamic_cast<const DataTrackInfo*>(&lhs))
        return ComparisonTools::compare(*data, rhs, out);
    return ComparisonTools::compare(lhs, rhs, out);
}

} // namespace

bool ComparisonTools::compare(const TrackInfo& lhs, const TrackInfo& rhs, std::wostream* out)
{
    FieldComparison fields(out);
    commonFields(fields, lhs, rhs);
    return fields.equal();
}

bool ComparisonTools::compare(const EssenceTrackInfo& lhs, const TrackInfo& rhs, std::wostream* out)
{
    FieldComparison fields(out);
    essenceFields(fields, lhs, rhs);
    return fields.equal();
}

bool ComparisonTools::compare(const PictureTrackInfo& lhs, const TrackInfo& rhs, std::wostream* out)
{
    return compareEssenceTracks(lhs, rhs, out, L"PictureTrackInfo");
}

bool ComparisonTools::compare(const SoundTrackInfo& lhs, const TrackInfo& rhs, std::wostream* out)
{
    return compareEssenceTracks(lhs, rhs, out, L"SoundTrackInfo");
}

bool ComparisonTools::compare(const CompoundTrackInfo& lhs, const TrackInfo& rhs, std::wostream* out)
{
    return compareEssenceTracks(lhs, rhs, out, L"CompoundTrackInfo");
}

bool ComparisonTools::compare(const DataTrackInfo& lhs, const TrackInfo& rhs, std::wostream* out)
{
    return compareEssenceTracks(lhs, rhs, out, L"DataTrackInfo");
}

bool ComparisonTools::compare(const PhysicalSourceTrackInfo& lhs, const PhysicalSourceTrackInfo& rhs,
                              std::wostream* out)
{
    FieldComparison fields(out);
    commonFields(fields, lhs, rhs);
    fields.value(L"PhysicalSourceMobTrackInfo::m_physicalTrackNumber", lhs.m_physicalTrackNumber,
                 rhs.m_physicalTrackNumber);

    const auto* left = dynamic_cast<const PhysicalSourceTimecodeTrackInfo*>(&lhs);
    const auto* right = dynamic_cast<const PhysicalSourceTimecodeTrackInfo*>(&rhs);
    if (left && right)
        fields.value(L"PhysicalSourceTimecodeTrackInfo::m_timecode", left->m_timecode, right->m_timecode, timeCodeText);
    else if (left || right)
        fields.typeMismatch(L"Tracks", L"PhysicalSourceTimecodeTrackInfo");
    return fields.equal();
}

bool ComparisonTools::compare(const TrackInfo* lhs, const TrackInfo* rhs, std::wostream* out,
                              const std::uint64_t* index)
{
    if (lhs && rhs)
        return compareByDynamicType(*lhs, *rhs, out);
    if (!lhs && !rhs)
        return true;

    FieldComparison fields(out);
    if (index)
        fields.absence({L"Track", L" at index ", *index, L""}, L" is", !lhs);
    else
        fields.absence(L"Tracks being compared", L" are", !lhs);
    return false;
}

bool ComparisonTools::compare(const std::optional<BoundsBox>& lhs, const std::optional<BoundsBox>& rhs,
                              std::wostream* out, const std::wstring& boxName)
{
    FieldComparison fields(out);
    box(fields, boxName, lhs, rhs);
    return fields.equal();
}

bool ComparisonTools::compare(const WaveData& lhs, const WaveData& rhs, std::wostream* out)
{
    return compareRecords(lhs, rhs, out);
}

bool ComparisonTools::compare(const MPEGAudioData& lhs, const MPEGAudioData& rhs, std::wostream* out)
{
    return compareRecords(lhs, rhs, out);
}

bool ComparisonTools::compare(const AES3Data& lhs, const AES3Data& rhs, std::wostream* out)
{
    return compareRecords(lhs, rhs, out);
}

} // namespace Vantrel::Utilities
