/*
 * Opens atom files by path and keeps what is derived from them in three caches that build on one
 * another: asking for media or a RegXML document first opens, or finds, the container of that
 * path. Beside them, and never exchanging objects with them, a mutex-guarded store passes atoms
 * from a finished reader to the next one. The public class mostly forwards to Impl; the pre-charge
 * question instead runs a short-lived reader on this container. The raw pointers handed out stay
 * owned by the caches.
 */
#include "OpAtom/MoravelReadingObjectsContainer.h"

#include "AAF/AAFCreatorUtilities.h"
#include "AAF/MoravelCommonUtils.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/EssenceTrackInfo.h"
#include "OpAtom/MoravelOpAtomEssenceReader.h"
#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Helper.h"
#include "platform/AAF/Media/MediaIF.h"
#include "platform/MXF/Metadata/Structural/Queries.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace Vantrel::OpAtom {

using Moravel14::Zuvo::Generic::ContainerIF;
using Moravel14::Zuvo::Generic::CreateHelper;
using Moravel14::Zuvo::Generic::Helper;
using Moravel14::Zuvo::Generic::MediaIF;

/// A composition gets its session back as a section's chain ends, before that chain's readers go, so that the next
/// chain of the session may open a file while the readers before still hold it: the two that the session then has of
/// it are kept.
constexpr std::size_t keptForEachPath = 2;

/// The caches are declared so that RegXML documents go first, then the media, then the containers they came from.
class MoravelReadingObjectsContainer::Impl {
public:
    void keep(const std::wstring& path, OpenedAtom atom)
    {
        const std::lock_guard lock(m_keptMutex);
        // With two atoms already kept for the path, the argument is not moved from. It is then
        // destroyed as the parameter, after the lock is released, so closing its file does not
        // hold up other threads.
        if (m_kept.count(path) < keptForEachPath)
            m_kept.emplace(path, std::move(atom));
    }

    std::optional<OpenedAtom> take(const std::wstring& path)
    {
        const std::lock_guard lock(m_keptMutex);
        const auto kept = m_kept.find(path);
        if (kept == m_kept.end())
            return std::nullopt;
        // Ownership moves out before the erase, which therefore destroys only emptied pointers.
        // The atom leaves the store, so two readers can never be given the same one.
        OpenedAtom atom = std::move(kept->second);
        m_kept.erase(kept);
        return atom;
    }

    ContainerIF* container(const std::wstring& path)
    {
        if (const auto known = m_containers.find(path); known != m_containers.end())
            return known->second.get();
        // The file is opened before the map is touched, so an exception leaves no entry behind and
        // the next call tries again. Later insertions do not move the container itself, so the
        // returned pointer stays good.
        std::shared_ptr<ContainerIF> opened = open(path);
        return m_containers.emplace(path, std::move(opened)).first->second.get();
    }

    MediaIF* media(const std::wstring& path, bool refresh)
    {
        // With refresh the lookup is passed over, but the media is still made from the cached
        // container: the file is not opened a second time.
        if (const auto known = m_media.find(path); known != m_media.end() && !refresh)
            return known->second.get();

        const ContainerIF* opened = container(path);
        KIV_ENFORCE(opened->IsMediaFile(), OperationNotAllowed,
                    L"Container with path " << path << L" does not represent an essence media file");
        std::shared_ptr<MediaIF> created = opened->CreateMedia();
        if (!created)
            KIV_THROW(IOError, L"Unable to obtain MediaIF from container with path " << path);
        // The slot is created only once the media exists. Indexing the map earlier would leave a
        // null entry after a failure, and the lookup above would return it as a hit.
        std::shared_ptr<MediaIF>& slot = m_media[path];
        // This assignment drops the cache's hold on the previous media, so a pointer obtained
        // before a refresh must not be used after it.
        slot = std::move(created);
        return slot.get();
    }

    DataIO::QVBufferHolder regXML(const std::wstring& path)
    {
        if (const auto known = m_regXML.find(path); known != m_regXML.end())
            return known->second;

        // The AAF layer hands the document over in memory, so no temporary file is needed.
        const std::string document = container(path)->ExportRegXML();
        if (document.empty())
            return {};
        // The holder is sized to the document's bytes alone, so its users must go by the size and
        // not expect a terminating zero.
        DataIO::QVBufferHolder bytes(document.size(), 0);
        std::memcpy(bytes.ptr(), document.data(), document.size());
        return m_regXML.emplace(path, bytes).first->second;
    }

private:
    static std::shared_ptr<ContainerIF> open(const std::wstring& path)
    {
        // This runs before container() stores anything, so a path that is refused here is never
        // cached. rawCreateMediaContainer does not itself make the pattern check, which applies to
        // MXF files only; an AAF container passes without it.
        KIV_ENFORCE(!path.empty(), IOError, L"Empty file name was passed to getContainer");
        std::shared_ptr<ContainerIF> opened = rawCreateMediaContainer(path);
        if (!opened)
            AAF::failToOpenContainer(path);
        if (opened->type() == ContainerIF::TYPE_MXF)
            refuseGeneralizedPattern(path, MXF::SDK::Metadata::Structural::operationalPattern(opened->metadata()));
        return opened;
    }

    /// An OP1a file given as an atom, whose tracks share one file package, would fail on its first track's missing
    /// locator or package, in words that name neither the file nor the mistake.
    static void refuseGeneralizedPattern(const std::wstring& path, const MXF::SDK::Types::UniversalLabel& pattern)
    {
        // Bytes 8 to 11 of the label must equal these four, and bytes 12 and 13 must both lie
        // between 1 and 3. Any other label returns quietly and the file is accepted.
        constexpr std::uint8_t generalized[] = {0x0d, 0x01, 0x02, 0x01};
        const std::uint8_t* bytes = pattern.rawBuffer();
        const std::uint8_t items = bytes[12];
        const std::uint8_t packages = bytes[13];
        if (!std::equal(std::begin(generalized), std::end(generalized), bytes + 8) || items < 1 || items > 3 ||
            packages < 1 || packages > 3)
            return;
        // Byte 12 gives the digit and byte 13 the letter: 1 and 1 read as OP1a, 3 and 2 as OP3b.
        // The conversion to int makes the stream print a number instead of a character.
        KIV_THROW(InvalidFormat, L"'" << path << L"' is an MXF file of OP" << int{items}
                                      << static_cast<wchar_t>(L'a' + packages - 1)
                                      << L", not an OP-Atom atom: an input of the kind SINGLE_ITEM_MXF_MEDIA_ASSET "
                                         L"reads it.");
    }

    // Members are destroyed in reverse order of declaration, so moving these maps around would let
    // a container go before the media made from it.
    std::map<std::wstring, std::shared_ptr<ContainerIF>> m_containers;
    std::map<std::wstring, std::shared_ptr<MediaIF>> m_media;
    std::map<std::wstring, DataIO::QVBufferHolder> m_regXML;
    // Guards m_kept alone; the three maps above are used without it.
    std::mutex m_keptMutex;
    // A multimap, because two atoms of the same path may be waiting at once.
    std::multimap<std::wstring, OpenedAtom> m_kept;
};

MoravelReadingObjectsContainer::MoravelReadingObjectsContainer(const JobDefinition&) : m_impl(std::make_unique<Impl>())
{
}

// Defined here, where Impl is complete, as the unique_ptr needs to delete it.
MoravelReadingObjectsContainer::~MoravelReadingObjectsContainer() = default;

MoravelReadingObjectsContainer& MoravelReadingObjectsContainer::of(const MediaSessionInternal& session)
{
    // The pointer form of the cast yields null for another kind of container, which the check
    // below turns into an error that names the problem. The reference returned is to the session's
    // own container and must not outlive the session.
    auto* opAtomContainer = dynamic_cast<MoravelReadingObjectsContainer*>(&session.getContainer());
    KIV_ENFORCE(opAtomContainer != nullptr, InvalidElement,
                L"OpAtom media session does not contain a OpAtomReadingObjectsContainer");
    return *opAtomContainer;
}

ContainerIF* MoravelReadingObjectsContainer::getMediaContainer(const std::wstring& path)
{
    return m_impl->container(path);
}

MediaIF* MoravelReadingObjectsContainer::getMediaIF(const std::wstring& path, bool refresh)
{
    return m_impl->media(path, refresh);
}

DataIO::QVBufferHolder MoravelReadingObjectsContainer::getRegXMLMetadata(const std::wstring& path) const
{
    return m_impl->regXML(path);
}

std::unique_ptr<ContainerIF> MoravelReadingObjectsContainer::rawCreateMediaContainer(const std::wstring& path)
{
    std::optional<Helper> helper = CreateHelper(path);
    // Finding no helper by path is not yet a failure: the same path is then tried with the AAF
    // helper, so the warning may be followed by a successful opening.
    if (!helper) {
        VANTREL_LOG_WARN(L"Failed to load atom file '" << path << L"' with generic Moravel14::CreateHelper call.");
        VANTREL_LOG_INFO(L"Attempting to load using AAF specific helper...");
        helper = CreateHelper(ContainerIF::TYPE_AAF);
    }
    return helper->OpenContainer(path);
}

void MoravelReadingObjectsContainer::keepOpenedAtom(const std::wstring& path, OpenedAtom atom)
{
    m_impl->keep(path, std::move(atom));
}

std::optional<MoravelReadingObjectsContainer::OpenedAtom>
MoravelReadingObjectsContainer::takeOpenedAtom(const std::wstring& path)
{
    return m_impl->take(path);
}

IFormatInput::Seconds MoravelReadingObjectsContainer::trackFramePreCharge(const EssenceTrackInfo_ptr& track,
                                                                          const Seconds& timecodeStart,
                                                                          const Seconds& duration,
                                                                          const Seconds& inPoint)
{
    // A track that is not linked to an atom has nothing to decode ahead, so its pre-charge is 0
    // and no file is opened.
    if (track->m_mediaFile.empty())
        return 0;
    // Declared before the reader, which keeps using it and must be destroyed first. Being local,
    // it shares no grace period with the readers that play the source.
    std::optional<MoravelOpAtomEssenceReader::TimePoint> completionDeadline;
    constexpr bool scrubbing = false;
    MoravelOpAtomEssenceReader reader(*this, completionDeadline, track, timecodeStart, duration, scrubbing);
    Seconds preCharge;
    // Only the pre-charge that the seek works out is wanted; no frame is read, and the reader ends
    // with this call.
    reader.seek(inPoint, preCharge);
    return preCharge;
}

DataIO::QVBufferHolder MoravelReadingObjectsContainer::trackDescriptorRegXML(const EssenceTrackInfo& track)
{
    if (track.m_mediaFile.empty())
        return {};
    // The package UID picks the descriptor within the document. For a linked track it is the ID of
    // the atom's file mob, as linking stored it.
    return AAF::AAFCreatorUtilities::extractTrackDescriptorRegXML(getRegXMLMetadata(track.m_mediaFile),
                                                                  track.m_packageUID);
}

} // namespace Vantrel::OpAtom
