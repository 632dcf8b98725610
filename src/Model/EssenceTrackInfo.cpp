/*
 * Moves the common fields of essence tracks to and from XML and compares tracks. A single generic
 * field list serves both directions: given a FieldWriter it stores the track, given a FieldReader
 * it fills it. The TrackInfo part is handled first each way. The media file is the exception to
 * the shared treatment, with one overload for writing and one for reading.
 */
#include "Model/EssenceTrackInfo.h"

#include "Kiv/Utilities/PathUtils.h"
#include "Model/Comparison/ComparisonTools.h"
#include "Model/XMLFields.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/QVPathUtils.h"

namespace Vantrel {

namespace {

using Utilities::QVPathUtils;

// The feature is asked at each call, so it decides the written form at that moment. Reading needs
// no such switch, because it looks at the text itself.
void mediaFileField(FieldWriter& xml, const std::wstring& path)
{
    const bool asURL = Utilities::isFeatureActive(Utilities::Features::UNIFORM_MEDIA_LOCATORS);
    xml.value(L"MediaFile", asURL ? QVPathUtils::encodeFileURL(path.c_str()) : path);
}

// Reads into the caller's string and then converts it in place: a file URL is decoded to a path,
// other text goes through makePreferred.
void mediaFileField(FieldReader& xml, std::wstring& path)
{
    xml.value(L"MediaFile", path);
    if (QVPathUtils::isFileURL(path.c_str()))
        path = QVPathUtils::decodeFileURL(path.c_str());
    else
        Kiv::Utilities::PathUtils::makePreferred(path);
}

// The track is const when stored and mutable when loaded, which is why its type is left open. A
// field added here is stored and loaded at once, under the same element name.
constexpr auto essenceFields = [](auto& xml, auto& track) {
    xml.ratio(L"SampleRate", track.m_sampleRate);
    mediaFileField(xml, track.m_mediaFile);
    xml.value(L"EssencePreCharge", track.m_essencePreCharge);
    xml.value(L"FramePreCharge", track.m_framePreCharge);
    xml.value(L"BoundedEditUnitSize", track.m_boundedEditUnitSize);
    xml.value(L"MediaContainer", track.m_mediaContainer);
    xml.value(L"MediaContainerGUID", track.m_mediaContainerGUID);
    xml.list(L"PhysicalSourceTrackIDs", L"TrackID", track.m_physicalSourceTrackIDs);
    xml.value(L"PackageUID", track.m_packageUID);
    // The default length of 0/1 makes this condition false, as it does for the next line.
    xml.valueIf(track.m_preFillerLength > 0, L"PreFillerLength", track.m_preFillerLength);
    xml.valueIf(track.m_postFillerLength > 0, L"PostFillerLength", track.m_postFillerLength);
};

} // namespace

EssenceTrackInfo::EssenceTrackInfo() = default;
EssenceTrackInfo::EssenceTrackInfo(const EssenceTrackInfo& other) = default;
EssenceTrackInfo& EssenceTrackInfo::operator=(const EssenceTrackInfo& other) = default;
EssenceTrackInfo::~EssenceTrackInfo() = default;

void EssenceTrackInfo::store(Kiv::ISerializer& serializer) const
{
    TrackInfo::store(serializer);
    FieldWriter xml(serializer);
    essenceFields(xml, *this);
}

void EssenceTrackInfo::load(const xercesc::DOMElement& element)
{
    TrackInfo::load(element);
    FieldReader xml(element);
    essenceFields(xml, *this);
}

bool EssenceTrackInfo::equals(const TrackInfo& other) const
{
    return Utilities::ComparisonTools::compare(*this, other);
}

} // namespace Vantrel
