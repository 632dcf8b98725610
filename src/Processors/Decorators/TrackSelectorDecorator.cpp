/*
 * Narrows a source to the tracks selected by index or by ID, and keeps those that were appended to
 * it after this decorator was built. A selection made by ID before the source can tell its tracks
 * is held as an ID and looked up whenever the mapping or the count is needed. The first iteration
 * ends the time for selecting. Without a selection, indexes pass through unchanged.
 */
#include "Processors/Decorators/TrackSelectorDecorator.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"

#include <iterator>

namespace Vantrel::Processors::Decorators {

namespace {

// Being noreturn, it lets indexOfTrack() end in this call without returning a value.
[[noreturn]] void throwTrackNotFound(std::uint32_t trackID)
{
    KIV_THROW(NotFound,
              L"The given track ID " << trackID << L" in ITrackSelector::selectTrackByID has not been found.");
}

std::wstring describe(const std::set<std::size_t>& selection)
{
    if (selection.empty())
        return L"No track was selected, all tracks are enabled.";
    std::wstring text = L"Selected track indexes:";
    for (const std::size_t index : selection)
        text += L' ' + std::to_wstring(index);
    return text + L'.';
}

} // namespace

class TrackSelectorDecorator::Control final : public ProcessorControlDecorator {
public:
    explicit Control(TrackSelectorDecorator& selector)
        : ProcessorControlDecorator(selector.decoratedProcessor(), L"_TrackSelector"), m_selector(selector)
    {
    }

    bool nextIteration() override
    {
        // Set before anything else in the iteration, so that a selection made from here on throws
        // rather than renumbering tracks whose sinks are already registered.
        m_selector.m_processingStarted = true;
        m_selector.logSelectionOnceKnown();
        return ProcessorControlDecorator::nextIteration();
    }

private:
    TrackSelectorDecorator& m_selector;
};

TrackSelectorDecorator::TrackSelectorDecorator(const SourcePushProcessor_ptr& decorated,
                                               const AssetInfo& sourceAssetInfo)
    : TrackHidingDecorator(decorated, L"_TrackSelector_PushOutput"),
      m_tracksInsertedEarlier(decorated->insertedTrackCount()), m_control(std::make_unique<Control>(*this))
{
    for (const EssenceTrackInfo_ptr& track : sourceAssetInfo.m_tracks) {
        if (track)
            m_sourceTrackIDs.insert(track->m_trackID);
    }
}

TrackSelectorDecorator::~TrackSelectorDecorator() = default;

void TrackSelectorDecorator::selectTrack(std::size_t trackIndex)
{
    enforceNotStarted();
    m_selectedTrackIndexes.insert(trackIndex);
}

void TrackSelectorDecorator::selectTrackByID(Core::UInt32 trackID)
{
    enforceNotStarted();
    // An index is stored at once if the source can be asked. Otherwise the ID need only occur in
    // the asset information; should the source's output turn out to lack it, the lookup throws
    // later.
    if (canAskForTracks())
        m_selectedTrackIndexes.insert(indexOfTrack(trackID));
    else if (m_sourceTrackIDs.contains(trackID))
        m_unresolvedTrackIDs.insert(trackID);
    else
        throwTrackNotFound(trackID);
}

std::size_t TrackSelectorDecorator::originalTrackIndex(std::size_t trackIndex) const
{
    if (!hasSelection())
        return trackIndex;

    const std::size_t visibleCount = visibleTrackCount();
    if (trackIndex >= visibleCount) {
        KIV_THROW(IndexOutOfBounds, L"Accessing track index " << trackIndex
                                                              << L" out of bounds in TrackSelectorDecorator. Only "
                                                              << visibleCount << L" tracks are available.");
    }

    const std::set<std::size_t> selection = selectedIndexes();
    // Appended tracks lie at the end of the source's. With 5 tracks, 1 of them appended, and 0 and
    // 2 selected, visible 0 and 1 map to 0 and 2, and visible 2 maps to 4 + (2 - 2) = 4.
    const std::size_t selectableCount = decoratedProcessor().pushOutput().trackCount() - appendedTrackCount();
    if (trackIndex >= selection.size())
        return selectableCount + (trackIndex - selection.size());

    const std::size_t original = *std::next(selection.begin(), trackIndex);
    // selectTrack() takes an index without checking it, so one that is too large is first noticed
    // here. The limit leaves out the appended tracks, which would otherwise show twice when
    // selected by index.
    if (original >= selectableCount) {
        KIV_THROW(IndexOutOfBounds, L"Mapped track index "
                                        << original << L" from selected source track indexes out of bounds in "
                                        << L"TrackSelectorDecorator. Only " << selectableCount
                                        << L" original input tracks are available. The source creation listener "
                                        << L"selected it, and tracks are counted from 0 among those of the kinds "
                                        << L"that the target takes.");
    }
    return original;
}

ProcessorControl& TrackSelectorDecorator::processorControl()
{
    return *m_control;
}

std::size_t TrackSelectorDecorator::visibleTrackCount() const
{
    if (!hasSelection())
        return decoratedProcessor().pushOutput().trackCount();
    // A selected index beyond the source's tracks still counts here, and mapping it throws.
    return selectedIndexes().size() + appendedTrackCount();
}

void TrackSelectorDecorator::enforceNotStarted() const
{
    KIV_ENFORCE(!m_processingStarted, InvalidState,
                L"Cannot select tracks in the TrackSelectorDecorator after processing has started.");
}

bool TrackSelectorDecorator::canAskForTracks() const
{
    const PreloadControl* preload = preloadControl();
    // The source can be asked if it has no preload step, has finished it, or needs its output
    // targets for it.
    return !preload || preload->isPreloaded() || preload->preloadNeedsOutputTargets();
}

std::size_t TrackSelectorDecorator::indexOfTrack(std::uint32_t trackID) const
{
    const PushOutput& tracks = decoratedProcessor().pushOutput();
    const std::size_t selectableCount = tracks.trackCount() - appendedTrackCount();
    // Searches only the selectable tracks, so the ID of an appended one is reported as not found.
    // The first match wins.
    for (std::size_t index = 0; index < selectableCount; ++index) {
        const EssenceTrackInfo_const_ptr track = tracks.trackInfo(index);
        if (track && track->m_trackID == trackID)
            return index;
    }
    throwTrackNotFound(trackID);
}

std::set<std::size_t> TrackSelectorDecorator::selectedIndexes() const
{
    // Works on a copy, and the set merges duplicates: index 1 and an ID that resolves to 1 make
    // one visible track.
    std::set<std::size_t> indexes = m_selectedTrackIndexes;
    for (const std::uint32_t trackID : m_unresolvedTrackIDs)
        indexes.insert(indexOfTrack(trackID));
    return indexes;
}

std::size_t TrackSelectorDecorator::appendedTrackCount() const
{
    // Tracks inserted before this decorator was built count as ordinary, selectable ones: with 1
    // then and 3 now, 2 are appended.
    return decoratedProcessor().insertedTrackCount() - m_tracksInsertedEarlier;
}

void TrackSelectorDecorator::logSelectionOnceKnown()
{
    // While held IDs cannot be looked up yet, the message waits for a later iteration, since
    // describing the selection would need the source's tracks.
    if (m_selectionLogged || (!m_unresolvedTrackIDs.empty() && !canAskForTracks()))
        return;
    m_selectionLogged = true;
    VANTREL_LOG_INFO(L"Processing started at the TrackSelectorDecorator. " << describe(selectedIndexes()));
}

} // namespace Vantrel::Processors::Decorators
