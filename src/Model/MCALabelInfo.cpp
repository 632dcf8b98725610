/*
 * Stores, loads and compares the three kinds of audio label. The fields they share go through one
 * generic list that works for writing and reading alike. Channels and soundfield groups then add
 * their own links after the shared part, in the same order both ways. Links are carried as plain
 * ids here and are not resolved.
 */
#include "Model/MCALabelInfo.h"

#include "Model/Comparison/ComparisonTools.h"
#include "Model/XMLFields.h"

namespace Vantrel {

namespace {

namespace XMLUtils = Kiv::XML::XMLUtils;
using MXF::SDK::Types::UUID;

// Element names are not always the member names, as with DictionaryID for m_mcaLabelDictionaryID.
// Changing one affects writing and reading together, so documents stored under the old name would
// no longer match.
constexpr auto labelFields = [](auto& xml, auto& label) {
    xml.value(L"TagSymbol", label.m_mcaTagSymbol);
    xml.value(L"TagName", label.m_mcaTagName);
    xml.value(L"SpokenLanguage", label.m_rfc5646SpokenLanguage);
    xml.value(L"Title", label.m_mcaTitle);
    xml.value(L"TitleVersion", label.m_mcaTitleVersion);
    xml.value(L"TitleSubVersion", label.m_mcaTitleSubVersion);
    xml.value(L"Episode", label.m_mcaEpisode);
    xml.value(L"PartitionKind", label.m_mcaPartitionKind);
    xml.value(L"PartitionNumber", label.m_mcaPartitionNumber);
    xml.value(L"AudioContentKind", label.m_mcaAudioContentKind);
    xml.value(L"AudioElementKind", label.m_mcaAudioElementKind);
    xml.value(L"DictionaryID", label.m_mcaLabelDictionaryID);
    xml.value(L"MCALinkID", label.m_mcaLinkID);
    xml.value(L"ChannelID", label.m_mcaChannelID);
};

} // namespace

MCALabelInfo::MCALabelInfo(const MXF::SDK::Types::UniversalLabel& dictionaryID, const UUID& linkID,
                           std::wstring tagSymbol)
    : m_mcaLabelDictionaryID(dictionaryID), m_mcaLinkID(linkID), m_mcaTagSymbol(std::move(tagSymbol))
{
}

void MCALabelInfo::store(Kiv::ISerializer& serializer) const
{
    FieldWriter xml(serializer);
    labelFields(xml, *this);
}

void MCALabelInfo::load(const xercesc::DOMElement& element)
{
    FieldReader xml(element);
    labelFields(xml, *this);
}

void MCAAudioChannel::store(Kiv::ISerializer& serializer) const
{
    MCALabelInfo::store(serializer);
    // A channel has at most one parent, so its link is a single optional field, unlike the
    // repeated elements of a soundfield group.
    FieldWriter(serializer).value(L"SoundfieldGroupLinkID", m_soundfieldGroupLinkID);
}

void MCAAudioChannel::load(const xercesc::DOMElement& element)
{
    MCALabelInfo::load(element);
    FieldReader(element).value(L"SoundfieldGroupLinkID", m_soundfieldGroupLinkID);
}

// Passes the object as its own concrete type, which the base cannot do; hence an override in each
// label class.
bool MCAAudioChannel::equals(const MCALabelInfo& other) const
{
    return Utilities::ComparisonTools::compare(*this, other);
}

void MCASoundfieldGroup::store(Kiv::ISerializer& serializer) const
{
    MCALabelInfo::store(serializer);
    // Writes one element per link directly among the label's other fields, with no enclosing list
    // element. No links means no elements.
    for (const UUID& link : m_groupOfSoundfieldGroupsLinkID)
        XMLUtils::appendNode(serializer, L"GroupOfSoundfieldGroupsLinkID", link);
}

void MCASoundfieldGroup::load(const xercesc::DOMElement& element)
{
    MCALabelInfo::load(element);
    // Links are appended in document order, so loading expects a freshly made label whose list is
    // still empty.
    for (const xercesc::DOMElement* link : XMLUtils::childElements(element, L"GroupOfSoundfieldGroupsLinkID"))
        m_groupOfSoundfieldGroupsLinkID.push_back(XMLUtils::readElementValue<UUID>(*link));
}

bool MCASoundfieldGroup::equals(const MCALabelInfo& other) const
{
    return Utilities::ComparisonTools::compare(*this, other);
}

// This kind adds no fields, so it needs a comparison of its own but uses the inherited store and
// load.
bool MCAGroupOfSoundfieldGroups::equals(const MCALabelInfo& other) const
{
    return Utilities::ComparisonTools::compare(*this, other);
}

} // namespace Vantrel
