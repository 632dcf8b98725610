/*
 * Creates media sessions and the chain managers that work on them, and refuses unusable jobs on
 * the way. For a session, the locations are checked first, then an in-place edit is compared with
 * the input, and the kind of the input asset picks the session class. For a manager,
 * createProviders checks the job that the session holds and makes a source and a target provider,
 * which go to the manager together with the session. Targets that are not edits are compared with
 * the input only at this second stage.
 */
#include "Library/IOFactoryInternal.h"

#include "ChainProcessing/Managers/GenericChainManager.h"
#include "ChainProcessing/Managers/ScrubbingChainManager.h"
#include "ChainProcessing/Source/ChainSourceProviderFactory.h"
#include "ChainProcessing/Target/ChainTargetProviderFactory.h"
#include "EditList/EditListMediaSession.h"
#include "Jobs/InputFiles.h"
#include "Jobs/MediaSessionGeneric.h"
#include "Jobs/MediaSessionLogging.h"
#include "Kiv/Assert.h"
#include "Kiv/DataIO/FileIO.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelper.h"
#include "MediaAssets/InFileEditTargetAsset.h"
#include "Op1a/Op1aMediaSession.h"
#include "OpAtom/MoravelOpAtomMediaSession.h"
#include "Ozm/OzmMediaSession.h"
#include "Utilities/QVPathUtils.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <string_view>
#include <vector>

namespace Vantrel {

using namespace ChainProcessing;

namespace {

// An input that is missing or not file-based counts as of unknown kind and gets the generic
// session. A job without an input therefore passes here, and is refused only when a chain manager
// is created.
MediaSessionInternal_ptr createSessionForInput(const JobDefinition& job)
{
    const auto* const input = dynamic_cast<const FileBasedAsset*>(job.inputAsset());
    switch (input ? input->assetKind() : AssetKind::UNKNOWN_MEDIA_ASSET) {
    case AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET: return Op1a::createOp1aMediaSession(job);
    case AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET: return Core::makeShared<OpAtom::MoravelOpAtomMediaSession>(job);
    case AssetKind::OZM_LINKED_MASTER_CLIP_MEDIA_ASSET: return Core::makeShared<Ozm::OzmMediaSession>(job);
    case AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET:
    case AssetKind::IMF_MEDIA_ASSET: return Core::makeShared<EditList::EditListMediaSession>(job);
    default: return Core::makeShared<Utilities::MediaSessionGeneric>(job);
    }
}

// The meta file comes first, whatever its path holds, then the media files: an asset of two media
// files gives three entries.
std::vector<std::wstring> filesOf(const FileBasedAsset& asset)
{
    std::vector<std::wstring> files{asset.metaFilePath()};
    for (std::size_t index = 0; index < asset.mediaFilePathsCount(); ++index)
        files.emplace_back(asset.mediaFilePath(index));
    return files;
}

/// A target would empty an input file that it names, through whatever link, before reading it; an edit in place
/// would write the essence it reads back over itself, and would hold its own file against its reading of it.
void refuseTargetThatIsTheInput(const JobDefinition& job)
{
    const auto* const input = dynamic_cast<const FileBasedAsset*>(job.inputAsset());
    const auto* const target = dynamic_cast<const FileBasedAsset*>(job.targetAsset());
    // Without files on both sides there are no paths to compare.
    if (!input || !target)
        return;
    const bool edits = dynamic_cast<const IInFileEditTargetAsset*>(target) != nullptr;
    for (const std::wstring& written : filesOf(*target)) {
        // Holds the input's name for the same file, which may be spelled differently, so the
        // message can show both.
        const std::optional<std::wstring> read = inputFileAt(job, written);
        if (read && edits) {
            KIV_THROW(OperationNotAllowed, L"The file to edit in place '"
                                               << written << L"' is the input '" << *read
                                               << L"': an edit writes the essence of another file into it.");
        }
        // Reached by plain targets, and by edits whose file was not matched above.
        refuseWritingTheInput(job, written);
    }
}

/// The scheme of a URL, such as "http"; empty for a path.
std::wstring_view schemeOf(std::wstring_view location)
{
    const std::size_t end = location.find(L"://");
    if (end == std::wstring_view::npos || end == 0 || !std::iswalpha(location.front()))
        return {};
    const std::wstring_view scheme = location.substr(0, end);
    const bool isScheme = std::all_of(scheme.begin(), scheme.end(), [](wchar_t character) {
        // The bound keeps the scheme to ASCII, since iswalnum may accept further letters depending
        // on the locale.
        return character < 0x80 &&
               (std::iswalnum(character) || character == L'+' || character == L'-' || character == L'.');
    });
    return isScheme ? scheme : std::wstring_view();
}

/// A URL of a scheme that no reader or writer takes would otherwise be opened as a relative path, so that a target
/// named "http://host/clip" became folders "http:/host/clip" below the process's working folder. A path that holds a
/// value that is no character, as a char widened with its sign or half of a UTF-16 pair, cannot be named to the system.
void refuseUnusableLocations(const IMediaAsset* asset, const wchar_t* role)
{
    // A null asset also ends here, because a dynamic_cast of null gives null. createProviders
    // reports a missing asset later.
    const auto* const files = dynamic_cast<const FileBasedAsset*>(asset);
    if (!files)
        return;
    for (const std::wstring& location : filesOf(*files)) {
        if (!Kiv::Utilities::StringHelper::wstringToUTF16(location)) {
            // The location cannot be shown as it is, so it goes through UTF-8 and back, which
            // leaves text that a message can hold.
            const std::wstring shown =
                Kiv::Utilities::StringHelper::fromUTF8Lossy(Kiv::Utilities::StringHelper::toUTF8Lossy(location));
            KIV_THROW(InvalidValue, L"The " << role << L" '" << shown
                                            << L"' holds a value that is no Unicode character, shown here as U+FFFD: "
                                               L"give each path as text of Unicode characters, as a conversion from "
                                               L"UTF-8 makes it.");
        }
        const std::wstring_view scheme = schemeOf(location);
        // Plain paths, file URLs and FTP URLs go on to the next location, and any other scheme
        // throws.
        if (scheme.empty() || Utilities::QVPathUtils::isFileURL(location.c_str()) ||
            Utilities::QVPathUtils::isFTPURL(location.c_str()))
            continue;
        KIV_THROW(InvalidValue, L"The " << role << L" '" << location << L"' is a URL of the scheme '" << scheme
                                        << L"', which the library does not read or write: name a file by its "
                                           L"absolute path, a file:// URL or an ftp:// URL.");
    }
}

/// The kind is what the host chose for the asset, and its first file says which asset that is.
[[noreturn]] void refuseKind(const IMediaAsset& asset, bool isInput, const wchar_t* managerKind)
{
    const auto* files = dynamic_cast<const FileBasedAsset*>(&asset);
    // An asset without media files is left unnamed, as there is no first path to quote.
    const std::wstring named =
        files && files->mediaFilePathsCount() > 0 ? L" '" + std::wstring(files->mediaFilePath(0)) + L"'" : L"";
    const AssetKind kind = files ? files->assetKind() : AssetKind::UNKNOWN_MEDIA_ASSET;
    // The order of the cases matters: a missing kind is reported for either side, then any other
    // target gets the general reason, so the hint about Wave files appears for inputs only.
    const wchar_t* why = kind == AssetKind::UNKNOWN_MEDIA_ASSET ? L": the asset is given no kind"
                         : !isInput                             ? L": its kind is not one that a target may have"
                         : kind == AssetKind::WAVE_MEDIA_ASSET
                             ? L" of the kind WAVE_MEDIA_ASSET: a Wave input is only described, by a MetadataExtractor"
                             : L": its kind is not one that an input may have";
    KIV_THROW(NotImplemented,
              L"No " << managerKind << (isInput ? L" reads the input" : L" writes the target") << named << why << L".");
}

// Both pointers are set in whatever createProviders returns, since it throws if either is null.
struct Providers {
    std::shared_ptr<IChainSourceProvider> source;
    std::shared_ptr<IChainTargetProvider> target;
};

Providers createProviders(const MediaSessionInternal& session, const wchar_t* managerKind)
{
    const JobDefinition& job = session.jobDefinition();
    MediaSessionLogging::logJobDefinition(job);
    // Both assets are dereferenced below, so a missing one has to be refused first.
    if (job.inputAsset() == nullptr)
        KIV_THROW(OperationNotAllowed, L"MediaSession doesn't have input asset set. Set one up, such as by "
                                       L"setupFileBasedInput, before the session is created.");
    if (job.targetAsset() == nullptr)
        KIV_THROW(OperationNotAllowed, L"MediaSession doesn't have target asset set. Set one up, such as by "
                                       L"setupFileBasedTarget, before the session is created.");
    // Comes before the providers are created, so that a target naming an input file is refused
    // before anything is set up to write it.
    refuseTargetThatIsTheInput(job);

    Providers providers{ChainSourceProviderFactory::create(*job.inputAsset()),
                        ChainTargetProviderFactory::create(*job.targetAsset())};
    // A null provider means that the factory has none for this asset. If both are null, the input
    // is the one reported.
    if (!providers.source)
        refuseKind(*job.inputAsset(), true, managerKind);
    if (!providers.target)
        refuseKind(*job.targetAsset(), false, managerKind);
    // Such a session can be created, but neither sort of chain manager accepts it.
    if (dynamic_cast<const Op1a::NonRandomAccessOp1aMediaSession*>(&session))
        KIV_THROW(OperationNotAllowed, L"Operation not supported for non random access data.");
    return providers;
}

} // namespace

IOFactoryInternal& IOFactoryInternal::getInstance()
{
    // Built on the first call, and only once even if several threads make that call together.
    static IOFactoryInternal s_ioFactory;
    return s_ioFactory;
}

MediaSessionInternal_ptr IOFactoryInternal::createMediaSession(const JobDefinition& job)
{
    VANTREL_LOG_INFO(L"IOFactoryInternal::createMediaSession");
    MediaSessionLogging::logJobDefinition(job);
    // Comes before the paths are compared or the input is opened, so a bad location is reported as
    // such and not as a file that cannot be found.
    refuseUnusableLocations(job.inputAsset(), L"input");
    refuseUnusableLocations(job.targetAsset(), L"target");
    // Before the input is opened: an edit's own file is claimed against its readers, this job's as any other's.
    if (dynamic_cast<const IInFileEditTargetAsset*>(job.targetAsset()))
        refuseTargetThatIsTheInput(job);
    // From here the session's own job definition counts: the asset to edit is looked up there and
    // not in `job`.
    MediaSessionInternal_ptr session = createSessionForInput(job);
    // The file to edit is opened, and refused if it cannot be edited, before any chain is built.
    if (const auto* edited = dynamic_cast<const InFileEditTargetAsset*>(session->jobDefinition().targetAsset()))
        edited->setOwningSession(session.get());
    return session;
}

ChainManager_ptr IOFactoryInternal::createChainManager(const MediaSessionInternal& session, const wchar_t* name)
{
    VANTREL_LOG_INFO(L"IOFactoryInternal::createChainManager");
    const Providers providers = createProviders(session, L"chain manager");
    // A null name becomes an empty one. The manager shares ownership of the providers, which
    // outlive the local struct through it.
    return Core::makeShared<GenericChainManager>(name ? name : L"", session, providers.source, providers.target);
}

PlayerChainManager_ptr IOFactoryInternal::createPlayerChainManager(MediaSessionInternal& session, const wchar_t* name)
{
    VANTREL_LOG_INFO(L"IOFactoryInternal::createPlayerChainManager");
    const Providers providers = createProviders(session, L"player chain manager");
    // Set only once the providers exist, so a refused job leaves the session's mode as it was.
    // This change is why the session is taken as non-const here.
    session.setScrubbing(true);
    return Core::makeShared<ScrubbingChainManager>(name ? name : L"", session, providers.source, providers.target);
}

const MediaSessionInternal& IOFactoryInternal::internalSession(const MediaSession& session)
{
    // MediaSession is the public type, and the managers need the internal one, so a session of any
    // other class is refused.
    const auto* const internal = dynamic_cast<const MediaSessionInternal*>(&session);
    if (internal == nullptr)
        KIV_THROW(OperationNotAllowed, L"MediaSession must be created using the IOFactory.");
    return *internal;
}

MediaSessionInternal& IOFactoryInternal::internalSession(MediaSession& session)
{
    // as_const selects the const overload, without which this function would call itself
    // endlessly. Casting the const away again is valid because the caller passed a non-const
    // session.
    return const_cast<MediaSessionInternal&>(internalSession(std::as_const(session)));
}

} // namespace Vantrel
