#include "OzmFI/OzmFIReadingObjectsContainer.h"

#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Threading/AsyncWrapper.h"
#include "Kiv/XML/XMLManager.h"
#include "Kiv/XML/XMLUtils.h"
#include "Utilities/QVPathUtils.h"
#include "Utilities/SchemaHelper.h"
#include "Utilities/UzoCreate.h"
#include "Utilities/UzoRefCounted.h"
#include "Utilities/UzoUtils.h"

#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/JobDefinition.h>

#include <functional>
#include <map>

namespace Vantrel::OzmFI {
namespace {

using Utilities::uzoErrorSuffix;
using Utilities::uzoTryCast;
using Utilities::uzoUidText;
using Utilities::Internal::uzoCreate;

/// Every handler that the container hands out: its last release closes the handler's hold on its feeder first.
class CustomlyDestructedContainer final : public Utilities::UzoRefCounted<Pelk::IContainerBase> {
public:
    CustomlyDestructedContainer(UzoPtr<Pelk::IContainerBase> wrapped, std::function<void()> close)
        : m_wrapped(std::move(wrapped)), m_close(std::move(close))
    {
    }

    ~CustomlyDestructedContainer() override
    {
        if (m_close)
            m_close();
    }

    UzoResult QueryInterface(const _uzoUID& interfaceId, void** object) override
    {
        if (!object)
            return UzoResult_InvalidArgument;
        if (interfaceId == Pelk::IID_IContainerBase || interfaceId == IID_IUzoUnknown) {
            AddRef();
            *object = static_cast<Pelk::IContainerBase*>(this);
            return UzoResult_OK;
        }
        *object = Utilities::uzoTryCastUntyped(m_wrapped.inArg(), interfaceId, nullptr);
        return *object ? UzoResult_OK : UzoResult_NoInterface;
    }

    UzoResult EnqueueRequest(Pelk::IRequest* request, std::uint64_t* id) override
    {
        return m_wrapped->EnqueueRequest(request, id);
    }
    UzoResult CancelRequest(std::uint64_t id) override { return m_wrapped->CancelRequest(id); }
    UzoResult CancelPendingRequests() override { return m_wrapped->CancelPendingRequests(); }
    UzoResult GetNumberOfTracks(std::uint32_t* count) override { return m_wrapped->GetNumberOfTracks(count); }
    UzoResult GetTrackAt(std::uint32_t index, Pelk::ITrack** track) override
    {
        return m_wrapped->GetTrackAt(index, track);
    }
    UzoResult GetTrack(std::uint32_t number, Pelk::ITrack** track) override
    {
        return m_wrapped->GetTrack(number, track);
    }
    UzoResult GetMetadata(IUzoUnknown** metadata) override { return m_wrapped->GetMetadata(metadata); }
    UzoResult GetDuration(Pelk::IRequest* request) override { return m_wrapped->GetDuration(request); }
    UzoResult GetCurrentDuration(_uzoRational64* duration) override { return m_wrapped->GetCurrentDuration(duration); }
    UzoResult GetContainerHandlerID(_uzoUID* id) override { return m_wrapped->GetContainerHandlerID(id); }
    UzoResult GetContainerHandlerDescription(const _uzoUTF8Char** text) override
    {
        return m_wrapped->GetContainerHandlerDescription(text);
    }
    UzoResult GetContainerHandlerFileExtensions(const _uzoUTF8Char** text) override
    {
        return m_wrapped->GetContainerHandlerFileExtensions(text);
    }

private:
    UzoPtr<Pelk::IContainerBase> m_wrapped;
    std::function<void()> m_close;
};

struct HandlerDefinition {
    _uzoUID uid;
    std::wstring name;
};

HandlerDefinition describeDefinition(IUzoDefinition& definition)
{
    HandlerDefinition described{};
    UzoResult result =
        definition.CopyAttribute(UzoATTR_Definition_UID, UzoTypeID_UID, sizeof described.uid, &described.uid);
    if (result < 0)
        KIV_THROW(InvalidElement, L"Failed to copy DefinitionUID (" << uzoUidText(UzoATTR_Definition_UID)
                                                                    << L") attribute from container handler definition"
                                                                    << uzoErrorSuffix(result));
    const std::wstring uid = uzoUidText(described.uid);
    const std::wstring attribute = uzoUidText(UzoATTR_Definition_Name);

    _uzoUID type{};
    std::size_t size = 0;
    result = definition.GetAttributeInfo(UzoATTR_Definition_Name, &type, &size);
    if (result < 0)
        KIV_THROW(InvalidElement, L"Failed to get DefinitionName ("
                                      << attribute << L") attribute info from container handler definition " << uid
                                      << uzoErrorSuffix(result));
    if (type != UzoTypeID_UnicodeString)
        KIV_THROW(InvalidElement, L"Type id of DefinitionName ("
                                      << attribute << L") attribute of container handler definition " << uid
                                      << L" is expected to be UnicodeString (" << uzoUidText(UzoTypeID_UnicodeString)
                                      << L") but is " << uzoUidText(type));
    if (size == 0 || size % sizeof(wchar_t) != 0)
        KIV_THROW(InvalidElement, L"Size of DefinitionName ("
                                      << attribute << L") attribute of container handler definition " << uid
                                      << L" is expected to be multiple of 4 and non-zero but is " << size);
    std::wstring name(size / sizeof(wchar_t), L'\0');
    result = definition.CopyAttribute(UzoATTR_Definition_Name, UzoTypeID_UnicodeString, size, name.data());
    if (result < 0)
        KIV_THROW(InvalidElement, L"Failed to copy DefinitionName ("
                                      << attribute << L") attribute from container handler definition " << uid
                                      << uzoErrorSuffix(result));
    name.resize(name.size() - 1);
    described.name = std::move(name);
    return described;
}

} // namespace

class OzmFIReadingObjectsContainer::Impl {
public:
    explicit Impl(const MediaSessionInternal* session) : m_session(session) {}

    ~Impl()
    {
        for (const auto& [path, feeder] : m_feeders) {
            const auto access = uzoTryCast<Pelk::IFeederFileAccess>(feeder.inArg(), L"IFeederFileAccess");
            if (!access)
                continue;
            if (const UzoResult result = access->Close(); result < 0)
                VANTREL_LOG_WARN(L"Call to `fileFeeder -> Close ()` failed" << uzoErrorSuffix(result));
        }
        m_inputHandler.reset();
        m_feeders.clear();
    }

    const MediaSessionInternal* m_session;
    std::map<std::wstring, UzoPtr<Pelk::IFeeder>> m_feeders;
    UzoPtr<Pelk::IContainerBase> m_inputHandler;
};

OzmFIReadingObjectsContainer::OzmFIReadingObjectsContainer(const MediaSessionInternal* session)
    : m_impl(std::make_unique<Impl>(session))
{
}

OzmFIReadingObjectsContainer::~OzmFIReadingObjectsContainer() = default;

ClipReference OzmFIReadingObjectsContainer::inputClipReference() const
{
    using Utilities::QVPathUtils;
    const auto* asset = dynamic_cast<const FileBasedAsset*>(m_impl->m_session->jobDefinition().inputAsset());
    KIV_ENFORCE(asset != nullptr, OperationNotAllowed, L"The input media asset is not file-based.");
    KIV_ENFORCE(asset->assetKind() == AssetKind::OZMFI_LINKED_MASTER_CLIP_MEDIA_ASSET, InvalidFormat,
                "The media asset is not of Ozm|FI type");
    const wchar_t* metaFile = asset->metaFilePath() ? asset->metaFilePath() : L"";
    KIV_ENFORCE(!QVPathUtils::isFTPURL(metaFile), IOError,
                L"Cannot use FTP urls when specifying Ozm|FI master clip assets.");
    const std::wstring path = QVPathUtils::decodeIfFileURL(metaFile);
    KIV_ENFORCE(!path.empty(), IOError, L"Input Ozm|FI meta filepath is empty.");

    const auto document =
        Kiv::XML::XMLManager::loadFromFile(path.c_str(), Utilities::SchemaHelper::ozmfiClipRefSchemaDescriptors());
    if (!document)
        KIV_THROW(InvalidStructure, L"Failed to load Ozm|FI clip reference file '" << path << L"'.");
    ClipReference reference;
    reference.load(*Kiv::XML::XMLUtils::documentElement(*document));
    return reference;
}

UzoPtr<Pelk::IFeeder> OzmFIReadingObjectsContainer::queryFeeder(const std::wstring& mediaFilePath)
{
    if (const auto known = m_impl->m_feeders.find(mediaFilePath); known != m_impl->m_feeders.end())
        return known->second;

    auto feeder = uzoCreate<Pelk::IFeeder>(Pelk::UzoCompID_DefaultFeeder, Pelk::IID_IFeeder, L"IFeeder");
    const auto manager = uzoCreate<Pelk::IBigBufferManager>(Pelk::UzoCompID_BigBufferManager,
                                                            Pelk::IID_IBigBufferManager, L"IBigBufferManager");
    constexpr std::uint64_t initialBytes = 50ull << 20;
    constexpr std::uint64_t maximumBytes = 500ull << 20;
    if (const UzoResult result = manager->Initialize(initialBytes, maximumBytes); result < 0)
        KIV_THROW(ObjectCreationError,
                  L"Failed to initialize IBigBufferManager allocating 50 MiB" << uzoErrorSuffix(result));
    const auto access = uzoTryCast<Pelk::IFeederFileAccess>(feeder.inArg(), L"IFeederFileAccess");
    if (!feeder || !access)
        KIV_THROW(ObjectCreationError, L"Failed to query IFeederFileAccess from default IFeeder instance");
    const auto path = Utilities::convertUzoUTF8String(mediaFilePath);
    if (const UzoResult result = access->Open(manager.inArg(), path.c_str(), 1); result < 0)
        KIV_THROW(ObjectCreationError,
                  L"Failed to initialize feeder for '" << mediaFilePath << L"'" << uzoErrorSuffix(result));
    m_impl->m_feeders.emplace(mediaFilePath, feeder);
    return feeder;
}

UzoPtr<Pelk::IContainerBase> OzmFIReadingObjectsContainer::createContainerHandler(const _uzoUID& id,
                                                                                  Pelk::IFeeder& feeder)
{
    auto component = uzoCreate<Pelk::IContainerBase>(id, Pelk::IID_IContainerBase, L"IContainerBase");
    if (!component)
        return {};
    auto init = uzoTryCast<Pelk::IFeederInitContainer>(component.inArg(), L"IFeederInitContainer");
    if (!init)
        return {};

    auto close = [init] {
        if (const UzoResult result = init->Close(); result < 0)
            VANTREL_LOG_WARN(L"Call to `feederInitContainer -> Close ()` failed" << uzoErrorSuffix(result));
    };
    UzoPtr<Pelk::IContainerBase> wrapper(new CustomlyDestructedContainer(std::move(component), std::move(close)));
    if (init->Initialize(&feeder) < 0)
        return {};
    return wrapper;
}

std::vector<UzoPtr<Pelk::IContainerBase>>
OzmFIReadingObjectsContainer::createContainerHandlersWithAutodetection(Pelk::IFeeder& feeder)
{
    const UzoPtr<IUzoComponentFactory> factory = Utilities::uzoComponentFactory();
    UzoPtr<IUzoEnumerator> definitions;
    if (const UzoResult result =
            factory->EnumerateDefinitions(Pelk::UzoCompType_StreamingContainerReader, definitions.outArg());
        result < 0)
        KIV_THROW(InvalidState, L"Cannot enumerate definitions of container handlers, i.e. for ContainerBase ("
                                    << uzoUidText(Pelk::UzoCompType_StreamingContainerReader) << L") type id"
                                    << uzoErrorSuffix(result));

    using Probe = Kiv::Threading::AsyncWrapper<UzoPtr<Pelk::IContainerBase>>;
    std::vector<Probe> probes;
    std::map<std::wstring, _uzoUID> names;
    UzoPtr<Pelk::IFeeder> sharedFeeder(&feeder);
    for (;;) {
        UzoPtr<IUzoDefinition> definition;
        if (definitions->Next(1, IID_IUzoDefinition, definition.outArgUntyped()) < 0)
            break;
        const HandlerDefinition described = describeDefinition(*definition);
        const std::wstring uid = uzoUidText(described.uid);
        VANTREL_LOG_DEBUG(L"Enumerating container handler definition '" << described.name << L"' with id " << uid);
        const auto [known, isNew] = names.emplace(described.name, described.uid);
        if (!isNew) {
            VANTREL_LOG_WARN(L"Duplicate name '" << described.name << L"' in container handler definitions "
                                                 << uzoUidText(known->second) << L" and " << uid
                                                 << L" (only the first one will be used).");
            continue;
        }
        probes.emplace_back([id = described.uid, sharedFeeder] { return createContainerHandler(id, *sharedFeeder); });
    }

    std::vector<UzoPtr<Pelk::IContainerBase>> handlers;
    for (Probe& probe : probes) {
        if (auto handler = probe.get())
            handlers.push_back(std::move(handler));
    }
    return handlers;
}

UzoPtr<Pelk::IContainerBase>
OzmFIReadingObjectsContainer::createContainerHandlerWithAutodetection(Pelk::IFeeder& feeder)
{
    std::vector<UzoPtr<Pelk::IContainerBase>> handlers = createContainerHandlersWithAutodetection(feeder);
    if (handlers.empty())
        return {};
    if (handlers.size() > 1) {
        std::wstring ids;
        for (const auto& handler : handlers) {
            _uzoUID id{};
            handler->GetContainerHandlerID(&id);
            ids += (ids.empty() ? L"" : L", ") + uzoUidText(id);
        }
        VANTREL_LOG_WARN(L"Multiple matching container handlers: " << ids << L" -- the first one will be taken.");
    }
    return handlers.front();
}

UzoPtr<Pelk::IContainerBase> OzmFIReadingObjectsContainer::queryContainerHandler(const ClipReference& reference)
{
    const UzoPtr<Pelk::IFeeder> feeder = queryFeeder(reference.m_mediaFilePath);
    if (reference.m_containerHandlerID)
        return createContainerHandler(Utilities::toUzoUid(*reference.m_containerHandlerID), *feeder);
    return createContainerHandlerWithAutodetection(*feeder);
}

UzoPtr<Pelk::IContainerBase> OzmFIReadingObjectsContainer::queryInputContainerHandler()
{
    if (!m_impl->m_inputHandler)
        m_impl->m_inputHandler = queryContainerHandler(inputClipReference());
    return m_impl->m_inputHandler;
}

} // namespace Vantrel::OzmFI
