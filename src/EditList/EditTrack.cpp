/*
 * Holds a track's clips in playing order and moves them to and from XML. Positions are not stored:
 * a clip starts where the lengths before it add up to, so inserting or erasing one shifts those
 * behind it. Load and store must agree on the node names and their nesting.
 */
#include "EditList/EditTrack.h"

#include "EditList/EditClip.h"
#include "Kiv/Text.h"
#include "Kiv/XML/XMLUtils.h"

namespace Vantrel::EditList {

using namespace Kiv::XML::XMLUtils;

void EditTrack::insertClip(std::size_t position, EditClip_ptr clip)
{
    // A position equal to the count appends; a larger one is undefined.
    m_clips.insert(m_clips.begin() + static_cast<std::ptrdiff_t>(position), std::move(clip));
}

void EditTrack::eraseClip(std::size_t index)
{
    m_clips.erase(m_clips.begin() + static_cast<std::ptrdiff_t>(index));
}

MXF::SDK::Templates::Rational<long long> EditTrack::length() const
{
    // Exact fractions, so many short clips add up without rounding: 1/25 and 1/50 give 3/50.
    MXF::SDK::Templates::Rational<long long> sum{0, 1};
    for (const EditClip_ptr& clip : m_clips)
        sum += clip->length();
    return sum;
}

void EditTrack::load(const xercesc::DOMElement& element, EditClip::LoadedSourceTracks& tracks)
{
    m_trackID = readNodeValue<std::uint32_t>(element, L"TrackID");
    m_editRate = readNodeValue<MXF::SDK::Templates::Rational<int>>(element, L"EditRate");
    if (const xercesc::DOMElement* clips = findFirstElement(element, L"EditClips")) {
        for (const xercesc::DOMElement* clipElement : childElements(*clips)) {
            auto clip = std::make_shared<EditClip>();
            clip->load(*clipElement, tracks);
            // Clips are appended and do not replace those already held, which is why the track
            // must be fresh.
            m_clips.push_back(std::move(clip));
        }
    }
}

void EditTrack::store(Kiv::ISerializer& serializer) const
{
    appendNode(serializer, L"TrackID", m_trackID);
    appendNode(serializer, L"EditRate", m_editRate);
    serializer.startNode(L"EditClips");
    for (const EditClip_ptr& clip : m_clips) {
        serializer.startNode(L"EditClip");
        clip->store(serializer);
        serializer.endNode();
    }
    serializer.endNode();
}

EditTrack_ptr EditTrack::clone() const
{
    auto copy = std::make_shared<EditTrack>();
    copy->m_trackID = m_trackID;
    copy->m_editRate = m_editRate;
    // Each clip is cloned too, as normalize and trim change clips in place and would otherwise
    // alter this track.
    for (const EditClip_ptr& clip : m_clips)
        copy->m_clips.push_back(clip->clone());
    return copy;
}

std::wstring editTrackName(const EditTrack& track, std::size_t index)
{
    if (track.trackID() == EditTrack::UNSET_TRACK_ID)
        return KIV_TEXT(L"the edit track at index '" << index << L"'");
    return KIV_TEXT(L"the edit track with ID '" << track.trackID() << L"'");
}

} // namespace Vantrel::EditList
