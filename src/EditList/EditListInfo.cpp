/*
 * Moves an edit list between memory and its XML document, and applies copying, comparison,
 * normalising and trimming to its tracks. Loading from bytes parses against the schema and then
 * hands the root to the element overload, which appends tracks. Saving runs the other way: store
 * writes the nodes, the finished document is validated, and only then turned into bytes. Track
 * pointers are dereferenced without a check, so a null track must not be appended.
 */
#include "EditList/EditListInfo.h"

#include "Core/AdaptBuffer.h"
#include "EditList/EditTrack.h"
#include "Kiv/Assert.h"
#include "Kiv/XML/XMLManager.h"
#include "Kiv/XML/XMLUtils.h"
#include "Kiv/XML/XercesXMLSerializer.h"
#include "Model/Comparison/ComparisonTools.h"
#include "Utilities/SchemaHelper.h"

#include <sstream>
#include <string>
#include <string_view>

namespace Vantrel::EditList {

namespace {

using namespace Kiv::XML::XMLUtils;
using Kiv::XML::XMLManager;
using Utilities::SchemaHelper;

// store writes only what lies inside the root element, so the root's name has to come from the
// serializer's construction.
constexpr const wchar_t* rootName = L"EditListInfo";

} // namespace

// The index must be below tracksCount(). Later tracks move down by one: after erasing 1 of three,
// the former track 2 is track 1.
void EditListInfo::eraseTrack(std::size_t index)
{
    m_tracks.erase(m_tracks.begin() + static_cast<std::ptrdiff_t>(index));
}

MXF::SDK::Templates::Rational<int> EditListInfo::editRate() const
{
    // 0/1 stands for no rate yet, so the first track is taken without comparison. Rates 25/1 and
    // 25/1 give 25/1; 25/1 and 30/1 throw.
    const MXF::SDK::Templates::Rational<int> unset{0, 1};
    MXF::SDK::Templates::Rational<int> rate = unset;
    for (const EditTrack_ptr& track : m_tracks) {
        if (rate != unset && track->editRate() != rate)
            KIV_THROW(InvalidStructure, L"EditListInfo has tracks that run at different edit rates.");
        rate = track->editRate();
    }
    return rate;
}

bool EditListInfo::operator==(const EditListInfo& other) const
{
    return Utilities::ComparisonTools::compare(*this, other);
}

std::wstring EditListInfo::dumpDifferences(const EditListInfo& other) const
{
    std::wostringstream report;
    // The result is dropped because the report carries it; this is the same comparison as in
    // operator==, only with a stream.
    Utilities::ComparisonTools::compare(*this, other, &report);
    return report.str();
}

void EditListInfo::load(const xercesc::DOMElement& element)
{
    if (const xercesc::DOMElement* tracks = findFirstElement(element, L"EditTracks")) {
        // One object is handed to every track's load, so it lives outside the loop; one made per
        // track would start empty each time.
        EditClip::LoadedSourceTracks sourceTracks;
        for (const xercesc::DOMElement* trackElement : childElements(*tracks)) {
            auto track = std::make_shared<EditTrack>();
            track->load(*trackElement, sourceTracks);
            m_tracks.push_back(std::move(track));
        }
    }
    // Unlike the tracks, the timecode is replaced: loading 2 tracks and then 3 leaves 5 tracks
    // with the second timecode.
    m_startTimeCode = readNodeValue<MXF::SDK::Utils::TimeCode>(element, L"StartTimeCode");
}

void EditListInfo::load(const unsigned char* data, std::size_t size)
{
    // The bytes come from the host, which may hand over a length without the document.
    KIV_REQUIRE(data != nullptr || size == 0, InvalidValue,
                L"An edit list's document of " << size << L" bytes was given without its bytes.");
    std::wstring failure;
    const Kiv::XML::DOMDocument_ptr document =
        XMLManager::loadFromMemory(data, size, SchemaHelper::editListInfoSchemaDescriptors(), &failure);
    // No document means that parsing or validation failed and raises IOError with the reason; a
    // document without a root element raises ParseError below.
    if (!document) {
        const std::string_view text = data ? std::string_view(reinterpret_cast<const char*>(data), size) : "";
        KIV_THROW(IOError, L"Failed to load EditListInfo from the following xml: " << XMLManager::openingOf(text)
                                                                                   << L". " << failure);
    }
    const xercesc::DOMElement* root = documentElement(*document);
    if (!root)
        KIV_THROW(ParseError, L"Failed to load EditListInfo from empty XML.");
    load(*root);
}

void EditListInfo::store(Kiv::ISerializer& serializer) const
{
    serializer.startNode(L"EditTracks");
    for (const EditTrack_ptr& track : m_tracks) {
        serializer.startNode(L"EditTrack");
        track->store(serializer);
        serializer.endNode();
    }
    serializer.endNode();
    appendNode(serializer, L"StartTimeCode", m_startTimeCode);
}

DataIO::QVBufferHolder EditListInfo::editListInfoXML() const
{
    const Kiv::XML::XMLSchemaDescriptors& schemas = SchemaHelper::editListInfoSchemaDescriptors();
    Kiv::XML::XercesXMLSerializer serializer(rootName, schemas);
    store(serializer);
    // Validating before saving means that a list refused by the schema yields no bytes at all.
    XMLManager::validate(*serializer.document(), schemas);

    const Kiv::DataIO::BufferHolder bytes = XMLManager::saveToBuffer(*serializer.document(), /*prettyPrint*/ true);
    KIV_ENFORCE(!bytes.empty(), IOError, L"Could not serialize EditListInfo XML document to memory.");
    return Core::adapt_buffer(bytes);
}

EditListInfo_ptr EditListInfo::clone() const
{
    auto copy = std::make_shared<EditListInfo>();
    // Copying the vector itself would share the EditTrack objects, and a trim of the copy would
    // then change this list too.
    for (const EditTrack_ptr& track : m_tracks)
        copy->m_tracks.push_back(track->clone());
    copy->m_startTimeCode = m_startTimeCode;
    return copy;
}

void EditListInfo::normalize()
{
    for (const EditTrack_ptr& track : m_tracks)
        track->normalize();
}

// Each track gets the same range, which keeps them parallel. If one track throws, those before it
// stay trimmed.
void EditListInfo::trim(const MXF::SDK::Templates::Rational<long long>& start,
                        const MXF::SDK::Templates::Rational<long long>& duration)
{
    for (const EditTrack_ptr& track : m_tracks)
        track->trim(start, duration);
}

} // namespace Vantrel::EditList
