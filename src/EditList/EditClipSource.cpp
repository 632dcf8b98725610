/*
 * Turns the bare source of a master clip into one that describes and registers its media. extract
 * has computeFinalAssetInfo do the work and keeps the result; that method collects the overrides
 * into a FileBasedAsset, registers it with the session manager under the inner source's ID and,
 * for media in files, borrows a session to describe the tracks again. Impl's own methods take no
 * lock, so extract and mediaFiles take it for them. mediaFiles answers from the inner source and
 * the locator map, and borrows no session.
 */
#include "EditList/EditClipSource.h"

#include "EditList/EditListMediaSession.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "OpAtom/MoravelOpAtomAssetInfoExtractor.h"
#include "PresetsAndOverrides/DocumentParser.h"

#include <Vantrel/FileBasedAsset.h>

#include <mutex>
#include <string>

namespace Vantrel::EditList {

class EditClipSource::Impl {
public:
    Impl(const EditListMediaSession& session, IEditSource_const_ptr innerSource,
         std::vector<IEditSourceOverrideRule_ptr> overrideRules)
        : m_session(session), m_innerSource(std::move(innerSource)), m_overrideRules(std::move(overrideRules))
    {
    }

    AssetInfo_const_ptr computeFinalAssetInfo() const
    {
        AssetInfo_const_ptr asset = m_innerSource->extract();
        FileBasedAsset input;
        // The container kinds of master clips are the asset kinds that read them.
        input.assetKind(asset->m_containerKind);
        // Done before the branches, as both kinds hand this input to registerSource.
        addSourceOverrides(input);
        switch (asset->m_containerKind) {
        // Media of this kind is registered without a file path, and its asset is passed on as the
        // inner source gave it.
        case AssetKind::OZM_LINKED_MASTER_CLIP_MEDIA_ASSET:
            manager().registerSource(m_innerSource->id(), input);
            return asset;
        case AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET: return describeFromMediaFiles(*asset, input);
        default:
            KIV_THROW(InvalidFormat, L"Invalid input asset type when extracting final asset info in EditClipSource.");
        }
    }

    EditListSessionManager& manager() const { return m_session.getContainer().sourceSessionManager(); }

    /// The modifiers of all rules, in rule order, become the source's presets-and-overrides document.
    void addSourceOverrides(FileBasedAsset& input) const
    {
        PresetsAndOverrides::SourceOverrides overrides;
        auto& modifiers = overrides.m_trackParameters.m_trackInfoModifiers;
        for (const IEditSourceOverrideRule_ptr& rule : m_overrideRules) {
            const PresetsAndOverrides::SourceOverrides more = rule->createSourceOverrides(*m_innerSource);
            const auto& moreModifiers = more.m_trackParameters.m_trackInfoModifiers;
            modifiers.insert(modifiers.end(), moreModifiers.begin(), moreModifiers.end());
        }
        // Without modifiers the input gets no document at all, rather than an empty one.
        if (modifiers.empty())
            return;
        const Kiv::DataIO::BufferHolder document = PresetsAndOverrides::serializeToXML(overrides);
        const std::string text(reinterpret_cast<const char*>(document.ptr()), document.size());
        input.presetsAndOverrides(text.c_str());
    }

    /// Where the locator map places the track's media, if it names its package.
    const std::wstring* mappedFileOf(const EssenceTrackInfo& track) const
    {
        // The pointer returned leads into the session's map. Null means that the map does not name
        // the package, and the callers then fall back on the track's own path.
        const NetworkLocatorMap& locatorMap = m_session.locatorMap();
        const auto located = locatorMap.find(track.m_packageUID);
        return located == locatorMap.end() ? nullptr : &located->second;
    }

    std::vector<std::wstring> mediaFiles() const
    {
        const AssetInfo_const_ptr asset = m_innerSource->extract();
        std::vector<std::wstring> files;
        if (asset->m_containerKind != AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET)
            return files;
        // The map's file wins over the track's own, as in describeFromMediaFiles. A track with
        // neither adds nothing, and a file shared by two tracks is listed twice.
        for (const EssenceTrackInfo_ptr& track : asset->m_tracks) {
            const std::wstring* located = mappedFileOf(*track);
            if (located || !track->m_mediaFile.empty())
                files.push_back(located ? *located : track->m_mediaFile);
        }
        return files;
    }

    /// The media files of the tracks, as the locator map places them, are opened by a session of their own.
    AssetInfo_const_ptr describeFromMediaFiles(const AssetInfo& asset, FileBasedAsset& input) const
    {
        // The inner source's asset is const here, so paths and extracted details go into a clone,
        // which becomes the result.
        const AssetInfo_ptr copy = asset.clone();
        for (const EssenceTrackInfo_ptr& track : copy->m_tracks) {
            const std::wstring packageText = track->m_packageUID.toString();
            if (const std::wstring* located = mappedFileOf(*track)) {
                VANTREL_LOG_INFO(L"SimpleSequence Network Locator map provided. Retrieved '"
                                 << *located << L"' URL for package with ID: '" << packageText << L"'.");
                track->m_mediaFile = *located;
            }
            // A track without a file is only warned about, so a source with three tracks of which
            // one has no path goes on with two files. The call fails below only when no track has
            // one.
            if (!track->m_mediaFile.empty())
                input.pushBackMediaFilePath(track->m_mediaFile.c_str());
            else
                VANTREL_LOG_WARN(L"Empty media file path in edit clip source essence track and not provided with "
                                 L"optional SimpleSequence Network Locator map for package with ID: '"
                                 << packageText << L"'. Track will not be playable.");
        }
        if (input.mediaFilePathsCount() == 0)
            KIV_THROW(InvalidElement, L"Unable to find media file path in edit clip source essence track and not "
                                      L"provided with optional SimpleSequence Network Locator map.");

        const EditSourceID& id = m_innerSource->id();
        manager().registerSource(id, input);
        const MediaSessionInternal_ptr session = manager().querySourceSession(id);
        // The session is borrowed from the manager and must go back on both ways out; after a
        // failure it is returned before the exception travels on to extract's caller.
        try {
            OpAtom::MoravelOpAtomAssetInfoExtractor extractor;
            // Tracks that were left without a file above are still in the copy when the extractor
            // runs.
            extractor.setAllowUnlinkedTracks(true);
            extractor.extract(*session, *copy);
        } catch (...) {
            manager().returnSourceSession(session.get());
            throw;
        }
        manager().returnSourceSession(session.get());
        return copy;
    }

    mutable std::mutex m_lock;
    const EditListMediaSession& m_session;
    const IEditSource_const_ptr m_innerSource;
    const std::vector<IEditSourceOverrideRule_ptr> m_overrideRules;
    mutable AssetInfo_const_ptr m_finalAssetInfo;
};

EditClipSource::EditClipSource(const EditListMediaSession& session, IEditSource_const_ptr innerSource,
                               std::vector<IEditSourceOverrideRule_ptr> overrideRules)
    : m_impl(std::make_unique<Impl>(session, std::move(innerSource), std::move(overrideRules)))
{
}

EditClipSource::~EditClipSource() = default;

AssetInfo_const_ptr EditClipSource::extract() const
{
    // The lock is held for the whole computation, so threads that call meanwhile wait and then get
    // the same object instead of registering the source again.
    const std::lock_guard lock(m_impl->m_lock);
    if (!m_impl->m_finalAssetInfo)
        m_impl->m_finalAssetInfo = m_impl->computeFinalAssetInfo();
    return m_impl->m_finalAssetInfo;
}

std::vector<std::wstring> EditClipSource::mediaFiles() const
{
    const std::lock_guard lock(m_impl->m_lock);
    return m_impl->mediaFiles();
}

const EditSourceID& EditClipSource::id() const
{
    // Needs no lock, as the pointer to the inner source never changes after construction.
    return m_impl->m_innerSource->id();
}

} // namespace Vantrel::EditList
