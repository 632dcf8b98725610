/*
 * Stores and loads a track's edit rate and ID through one shared field list, and passes
 * comparisons on to `ComparisonTools`.
 */
#include "Model/TrackInfo.h"

#include "Model/Comparison/ComparisonTools.h"
#include "Model/XMLFields.h"

#include <sstream>

namespace Vantrel {

namespace {

// The track type is not among these elements; it comes from the constructor, as in
// `SoundTrackInfo`.
constexpr auto trackFields = [](auto& xml, auto& track) {
    xml.value(L"EditRate", track.m_editRate);
    xml.value(L"TrackID", track.m_trackID);
};

} // namespace

void TrackInfo::store(Kiv::ISerializer& serializer) const
{
    FieldWriter xml(serializer);
    trackFields(xml, *this);
}

void TrackInfo::load(const xercesc::DOMElement& element)
{
    FieldReader xml(element);
    trackFields(xml, *this);
}

std::wstring TrackInfo::dumpDifferences(const TrackInfo& other) const
{
    std::wostringstream report;
    // The stream collects the differences as text, while `equals` asks the same tool only for a
    // verdict.
    Utilities::ComparisonTools::compare(this, &other, &report);
    return report.str();
}

bool TrackInfo::equals(const TrackInfo& other) const
{
    return Utilities::ComparisonTools::compare(*this, other);
}

} // namespace Vantrel
