/*
 * Resolves what a clip plays and moves clips to and from XML. sourceAsset asks the source, and
 * sourceEssenceTrack picks the track at the clip's index from that asset; store and clone rely on
 * it. load builds an XMLLoadedEditSource with the described track at the same index, so that the
 * lookup works alike for loaded clips. The caller passes one LoadedSourceTracks through the loads
 * of all clips of a document, which makes the limit on their tracks a shared one.
 */
#include "EditList/EditClip.h"

#include "EditList/XMLLoadedEditSource.h"
#include "Kiv/Assert.h"
#include "Kiv/XML/XMLUtils.h"
#include "Model/AssetInfo.h"

#include <string_view>

namespace Vantrel::EditList {

namespace {

using namespace Kiv::XML::XMLUtils;
using Rational64 = MXF::SDK::Templates::Rational<long long>;

EssenceTrackInfo_ptr loadSourceTrack(const xercesc::DOMElement& clipElement)
{
    const xercesc::DOMElement* holder = findFirstElement(clipElement, L"SourceEssenceTrack");
    const std::vector<const xercesc::DOMElement*> children =
        holder ? childElements(*holder) : std::vector<const xercesc::DOMElement*>();
    // The schema lets a clip name its source without describing the track, but nothing could play it.
    if (children.empty())
        KIV_THROW(ParseError, L"EditClip with a SourceID has no SourceEssenceTrack to describe the source's track.");

    // Only the first child is read, as store writes a single element there, named by
    // trackElementName.
    return loadTrackElement(*children.front());
}

} // namespace

AssetInfo_const_ptr EditClip::sourceAsset() const
{
    // This can be slow or throw: extract on an EditClipSource computes its result on the first
    // call.
    return m_source ? m_source->extract() : nullptr;
}

EssenceTrackInfo_const_ptr EditClip::sourceEssenceTrack() const
{
    const AssetInfo_const_ptr asset = sourceAsset();
    // An index still at UNSET_SOURCE_TRACK_INDEX is above any list size and so also ends here.
    if (!asset || m_sourceTrackIndex >= asset->m_tracks.size())
        return nullptr;
    return asset->m_tracks[m_sourceTrackIndex];
}

// The position must lie between 0 and monoChannelIDCount; the count itself appends.
void EditClip::insertMonoChannelID(std::size_t position, std::uint32_t channel)
{
    m_monoChannelIDs.insert(m_monoChannelIDs.begin() + static_cast<std::ptrdiff_t>(position), channel);
}

void EditClip::eraseMonoChannelID(std::size_t position)
{
    m_monoChannelIDs.erase(m_monoChannelIDs.begin() + static_cast<std::ptrdiff_t>(position));
}

void EditClip::load(const xercesc::DOMElement& element, LoadedSourceTracks& tracks)
{
    m_sourceTrackIndex = readNodeValue<std::uint64_t>(element, L"SourceTrackIndex");

    // A filler has no SourceID: it gets no source, and its index is taken without the checks
    // below, even UNSET_SOURCE_TRACK_INDEX.
    if (const std::optional<std::wstring> sourceID = readOptionalNodeValue<std::wstring>(element, L"SourceID")) {
        // The source's track list is padded up to the index, so an unchecked index could exhaust memory.
        if (m_sourceTrackIndex > MAX_LOADED_SOURCE_TRACK_INDEX) {
            KIV_THROW(ParseError, L"EditClip SourceTrackIndex " << m_sourceTrackIndex << L" is above the largest index "
                                                                << MAX_LOADED_SOURCE_TRACK_INDEX
                                                                << L" that a clip with a SourceID may have.");
        }
        // Each clip first adds its own 256, then pays for index + 1 tracks. A first clip at index
        // 65535 has 65536 + 256 = 65792 to draw on and leaves 256; the next then has 512 and may
        // go up to index 511.
        tracks.left += LOADED_SOURCE_TRACKS_PER_CLIP;
        if (m_sourceTrackIndex >= tracks.left) {
            KIV_THROW(ParseError, L"EditClip SourceTrackIndex "
                                      << m_sourceTrackIndex
                                      << L" would make the sources of the document's clips hold more tracks than the "
                                      << MAX_LOADED_SOURCE_TRACK_INDEX + 1 << L", and " << LOADED_SOURCE_TRACKS_PER_CLIP
                                      << L" a clip, that they may hold in all.");
        }
        // The check above guarantees that at least index + 1 tracks are left, so this cannot wrap
        // below zero.
        tracks.left -= m_sourceTrackIndex + 1;
        auto source = std::make_shared<XMLLoadedEditSource>(EditSourceID(*sourceID));
        source->setSourceTrack(loadSourceTrack(element), static_cast<std::size_t>(m_sourceTrackIndex));
        m_source = std::move(source);
    }

    m_sourceStartTime = readNodeValue<Rational64>(element, L"SourceStartTime");
    m_length = readNodeValue<Rational64>(element, L"Length");

    if (const xercesc::DOMElement* channels = findFirstElement(element, L"MonoChannelIDs")) {
        for (const xercesc::DOMElement* channel : childElements(*channels))
            m_monoChannelIDs.push_back(readElementValue<std::uint32_t>(*channel));
    }
}

void EditClip::store(Kiv::ISerializer& serializer) const
{
    if (m_source) {
        appendNode(serializer, L"SourceID", m_source->id().to_string().c_str());
        if (const EssenceTrackInfo_const_ptr track = sourceEssenceTrack()) {
            const wchar_t* name = trackElementName(track.get());
            serializer.startNode(L"SourceEssenceTrack");
            serializer.startNode(name);
            track->store(serializer);
            serializer.endNode();
            serializer.endNode();
        }
    }
    appendNode(serializer, L"SourceTrackIndex", m_sourceTrackIndex);
    // An empty list is stored as no element at all, which load reads back as an empty list,
    // meaning the whole track.
    if (!m_monoChannelIDs.empty()) {
        serializer.startNode(L"MonoChannelIDs");
        for (const std::uint32_t channel : m_monoChannelIDs)
            appendNode(serializer, L"MonoChannelID", channel);
        serializer.endNode();
    }
    appendNode(serializer, L"SourceStartTime", m_sourceStartTime);
    appendNode(serializer, L"Length", m_length);
}

EditClip_ptr EditClip::clone() const
{
    // The copy constructor shares the source pointer, so a source is replaced below; a filler is
    // complete as it is.
    auto copy = std::make_shared<EditClip>(*this);
    if (m_source) {
        auto source = std::make_shared<XMLLoadedEditSource>(m_source->id());
        if (const EssenceTrackInfo_const_ptr track = sourceEssenceTrack())
            source->setSourceTrack(track->clone(), static_cast<std::size_t>(m_sourceTrackIndex));
        copy->m_source = std::move(source);
    }
    return copy;
}

} // namespace Vantrel::EditList
