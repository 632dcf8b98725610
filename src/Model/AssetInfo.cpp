/*
 * Writes an asset description to XML, reads it back, copies it and compares it. Writing and
 * reading share the generic field lists essenceFields and descriptiveFields: store() runs them
 * with a FieldWriter and load() with a FieldReader, and overloads such as tracksField() supply the
 * parts that differ by direction. Tracks are polymorphic, so the trackElements table links each
 * class to its element name for both directions. Comparison is left to ComparisonTools. A new
 * field of AssetInfo therefore needs an entry in a field list, in the copy constructor and in the
 * comparison.
 */
#include "Model/AssetInfo.h"

#include "Kiv/Assert.h"
#include "Kiv/Basic/PointerValue.h"
#include "Model/Comparison/ComparisonTools.h"
#include "Model/CompoundTrackInfo.h"
#include "Model/DataTrackInfo.h"
#include "Model/MultiChannelAudioInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Model/XMLFields.h"

#include <sstream>

namespace Vantrel {

namespace {

namespace XMLUtils = Kiv::XML::XMLUtils;

/// A class of track and the element that stands for it.
struct TrackElement {
    const wchar_t* name;
    const std::type_info& trackClass;
    // Makes a new track of the class from its element; a plain function pointer, so that the table
    // can be constexpr.
    EssenceTrackInfo_ptr (*load)(const xercesc::DOMElement&);
};

// The lambda captures nothing and so converts to the function pointer that TrackElement holds. It
// also turns the pointer to the concrete track into the common EssenceTrackInfo_ptr.
template <typename Track>
constexpr TrackElement trackElement(const wchar_t* name)
{
    const auto load = [](const xercesc::DOMElement& element) -> EssenceTrackInfo_ptr {
        return FieldReader::newObject<Track>(element);
    };
    return {name, typeid(Track), load};
}

// Searched by class in trackElementName() and by name in loadTrackElement(). The first match wins,
// so both names and classes have to stay distinct.
constexpr TrackElement trackElements[] = {
    trackElement<PictureTrackInfo>(L"PictureTrack"),
    trackElement<SoundTrackInfo>(L"SoundTrack"),
    trackElement<DataTrackInfo>(L"DataTrack"),
    trackElement<CompoundTrackInfo>(L"CompoundTrack"),
};

void tracksField(FieldWriter& xml, const std::vector<EssenceTrackInfo_ptr>& tracks)
{
    xml.element(L"Tracks", [&] {
        for (const EssenceTrackInfo_ptr& track : tracks)
            xml.object(trackElementName(track.get()), track);
    });
}

void tracksField(FieldReader& xml, std::vector<EssenceTrackInfo_ptr>& tracks)
{
    // Appends in document order without clearing the vector first, which is why load() needs a
    // fresh object.
    for (const xercesc::DOMElement* track : XMLUtils::childElements(xml.required(L"Tracks")))
        tracks.push_back(loadTrackElement(*track));
}

// The same list serves both directions: taggedValue is const when writing, and a new, empty entry
// when reading.
constexpr auto taggedValueFields = [](auto& xml, auto& taggedValue) {
    xml.value(L"Name", taggedValue.m_tag);
    xml.value(L"Value", taggedValue.m_value);
};

void taggedValuesField(FieldWriter& xml, const std::vector<TaggedValue>& taggedValues)
{
    // Without tagged values the enclosing element is left out altogether, not written empty.
    if (taggedValues.empty())
        return;
    xml.element(L"TaggedValues", [&] {
        for (const TaggedValue& taggedValue : taggedValues)
            xml.element(L"TaggedValue", [&] { taggedValueFields(xml, taggedValue); });
    });
}

void taggedValuesField(FieldReader& xml, std::vector<TaggedValue>& taggedValues)
{
    for (const xercesc::DOMElement* element : xml.childrenOf(L"TaggedValues")) {
        FieldReader entry(*element);
        taggedValueFields(entry, taggedValues.emplace_back());
    }
}

constexpr auto essenceFields = [](auto& xml, auto& asset) {
    xml.value(L"ContainerKind", asset.m_containerKind);
    xml.value(L"Duration", asset.m_duration);
    tracksField(xml, asset.m_tracks);
};

constexpr auto descriptiveFields = [](auto& xml, auto& asset) {
    xml.object(L"MultiChannelAudioInfo", asset.m_multiChannelAudioInfo);
    xml.value(L"MediaContainer", asset.m_mediaContainer);
    xml.value(L"MediaContainerGUID", asset.m_mediaContainerGUID);
    taggedValuesField(xml, asset.m_taggedValues);
    xml.value(L"MaterialUID", asset.m_materialID);
    xml.value(L"MaterialName", asset.m_materialName);
};

} // namespace

const wchar_t* trackElementName(const EssenceTrackInfo* track)
{
    for (const TrackElement& element : trackElements) {
        // The null test comes first because typeid on a dereferenced null pointer throws
        // std::bad_typeid; a null track thus matches no entry and reaches the throw below. The
        // class must match exactly: a class derived from a listed one is not found.
        if (track && typeid(*track) == element.trackClass)
            return element.name;
    }
    KIV_THROW(NotEnoughData, L"Unexpected TrackInfo type.");
}

EssenceTrackInfo_ptr loadTrackElement(const xercesc::DOMElement& element)
{
    const std::wstring name = XMLUtils::localName(element);
    // For an element named "DataTrack" the third entry matches, and its load makes a
    // DataTrackInfo.
    for (const TrackElement& candidate : trackElements) {
        if (name == candidate.name)
            return candidate.load(element);
    }
    KIV_THROW(ParseError, L"Unsupported track node type: " << name);
}

AssetInfo::AssetInfo() = default;

// The initializer list copies the fields that can be copied as values. Tracks are cloned in the
// body, since copying their pointers would let a change to one asset show in the other; a null
// track stays null, so positions are kept.
AssetInfo::AssetInfo(const AssetInfo& other)
    : m_containerKind(other.m_containerKind), m_duration(other.m_duration), m_startTimecode(other.m_startTimecode),
      m_sourceInfo(other.m_sourceInfo), m_mediaContainer(other.m_mediaContainer),
      m_mediaContainerGUID(other.m_mediaContainerGUID), m_taggedValues(other.m_taggedValues),
      m_materialID(other.m_materialID), m_materialName(other.m_materialName)
{
    m_tracks.reserve(other.m_tracks.size());
    for (const EssenceTrackInfo_ptr& track : other.m_tracks)
        m_tracks.push_back(track ? track->clone() : nullptr);
    Kiv::Basic::copyPointerValue(m_multiChannelAudioInfo, other.m_multiChannelAudioInfo);
}

AssetInfo::~AssetInfo() = default;

void AssetInfo::store(Kiv::ISerializer& serializer) const
{
    FieldWriter xml(serializer);
    essenceFields(xml, *this);
    // essenceFields has already written to the serializer when this check runs, so its output is
    // incomplete if the exception is thrown.
    KIV_ENFORCE(m_startTimecode.isDefined(), NotEnoughData,
                L"Undefined start time code while serializing AssetInfo to XML.");
    xml.value(L"StartTimecode", m_startTimecode);
    // The physical source ID decides for the whole element: without it, no other field of
    // m_sourceInfo is written either.
    if (m_sourceInfo.m_physicalSourceID)
        xml.element(L"PhysicalSourceInfo", [&] { m_sourceInfo.store(serializer); });
    descriptiveFields(xml, *this);
}

void AssetInfo::load(const xercesc::DOMElement& element)
{
    FieldReader xml(element);
    essenceFields(xml, *this);
    xml.value(L"StartTimecode", m_startTimecode);
    // The element is optional, matching store(); when it is absent, m_sourceInfo keeps its default
    // state.
    if (const xercesc::DOMElement* source = xml.find(L"PhysicalSourceInfo"))
        m_sourceInfo.load(*source);
    descriptiveFields(xml, *this);
}

bool AssetInfo::operator==(const AssetInfo& other) const
{
    return Utilities::ComparisonTools::compare(*this, other);
}

// Runs the same comparison as operator==, with a stream to take the report, so the two cannot
// disagree about which fields count.
std::wstring AssetInfo::dumpDifferences(const AssetInfo& other) const
{
    std::wostringstream report;
    Utilities::ComparisonTools::compare(*this, other, &report);
    return report.str();
}

AssetInfo_ptr AssetInfo::clone() const
{
    return std::make_shared<AssetInfo>(*this);
}

} // namespace Vantrel
