/*
 * Keeps the Kestrix component that finds operating points and fetches the other Kestrix objects on
 * demand. Start-up creates and initializes the component, shut-down drops it, and in between the
 * searches are handed to it unchanged. A provider is reached step by step: plug-in host, master,
 * realm, provider. Failures come out in three ways: a missing master gives null, a refused lookup
 * throws, and the searches return Kestrix's own result code for the caller to judge.
 */
#include "DataFormats/Kestrix/KXDataFormatManagerSingleton.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Utilities/UzoUtils.h"

namespace Vantrel::Processors {

namespace {

using namespace codecs;

// Handed to `Initialize` as a single string; if that call reports failure, start-up throws.
constexpr std::string_view managerOptions =
    "AVC_HIRES_PROXY = true, QVX_HR_ALPHA = true, IMX_ENCODE_ENABLED = true, XDCAM_ENCODE_ENABLED = true";

// Throws instead of returning null, so callers use the result unchecked. This also means that
// `queryKXMaster` throws when there is no plug-in host, and gives null only when the host has no
// master.
UzoPtr<IUzoComponentFactory> requireComponentFactory()
{
    UzoPtr<IUzoComponentFactory> componentFactory = Utilities::uzoComponentFactory();
    KIV_ENFORCE(!componentFactory.isNull(), IOError, L"Could not query plug-in host.");
    return componentFactory;
}

} // namespace

// Built on first use, which the language makes thread-safe, but still empty then: `isNull` stays
// true until `initializeSingleton` succeeds.
KXDataFormatManagerSingleton& KXDataFormatManagerSingleton::instance()
{
    static KXDataFormatManagerSingleton singleton;
    return singleton;
}

void KXDataFormatManagerSingleton::initializeSingleton()
{
    const auto componentFactory = requireComponentFactory();
    // The master is only probed here and not kept.
    if (!queryKXMaster())
        return;

    // The old component goes before the new one is made, so a failure below leaves the singleton
    // empty.
    m_manager.reset();
    NIBPtr<IKXDataFormatManager> manager;
    const UzoResult result = componentFactory->CreateComponent(UzoCompID_KXDataFormatManager, nullptr,
                                                               IID_IKXDataFormatManager, manager.outArgUntyped());
    if (result != UzoResult_OK)
        KIV_THROW(IOError, L"Failed to create KXDataFormatManager. UZORESULT: " << result << L".");
    if (!manager->Initialize(managerOptions))
        KIV_THROW(IOError, L"Failed to initialize NIB DFM.");
    // Stored only after it has been initialized; until then it lives in a local, and a throw above
    // discards it.
    m_manager = std::move(manager);
}

void KXDataFormatManagerSingleton::releaseSingleton()
{
    // This stops the search for operating points. The master, realm and provider lookups do not
    // depend on the component.
    m_manager.reset();
}

NIBPtr<IKXMaster> KXDataFormatManagerSingleton::queryKXMaster() const
{
    NIBPtr<IKXMaster> master;
    const auto singletons = uzoQuery<IUzoSingletonManager>(requireComponentFactory());
    // The first test guards the call in the second, as the host may not offer the singleton
    // interface.
    if (singletons && singletons->GetSingleton(UzoCompID_KXHost, IID_IKXMaster, master.outArgUntyped()) == UzoResult_OK)
        return master;
    VANTREL_LOG_INFO(L"Failed to query KXMaster component.");
    return nullptr;
}

NIBPtr<IKXRealmSB> KXDataFormatManagerSingleton::queryStreamBasedRealm() const
{
    const NIBPtr<IKXMaster> master = queryKXMaster();
    if (!master)
        return nullptr;

    NIBPtr<IKXRealmSB> realm;
    // Any nonzero result throws, so a null realm tells the caller one thing only: there is no
    // master.
    if (const UzoResult result = master->QueryInterface(IID_IKXRealmSB, realm.outArgUntyped())) {
        KIV_THROW(OperationNotAllowed, L"Failed to IKXRealmSB interface from NIBMaster. "
                                       L"IKXMaster::QueryProviderByID failed with error code: "
                                           << result << L".");
    }
    return realm;
}

ConstNIBPtr<IKXTransformProvider> KXDataFormatManagerSingleton::queryProvider(const _uzoUID& providerId) const
{
    const NIBPtr<IKXRealmSB> realm = queryStreamBasedRealm();
    if (!realm)
        return nullptr;

    ConstNIBPtr<IKXTransformProvider> provider;
    // As with the realm, a nonzero result throws, and a null provider is left to mean a missing
    // master.
    if (const UzoResult result = realm->QueryProviderByID(providerId, provider)) {
        KIV_THROW(OperationNotAllowed, L"Failed to query NIB stream-based transform provider by ID. "
                                       L"IKXRealmSB::QueryProviderByID failed with error code: "
                                           << result << L".");
    }
    return provider;
}

UzoResult KXDataFormatManagerSingleton::identify(const IKXNode& query,
                                                 ConstNIBPtr<IKXOperatingPoint>& operatingPoint) const
{
    // The pointer is not checked and no lock is taken here. The search in
    // `KXDataFormatManagerCommonImpl` holds `dfmCS` and asks `isNull` before it calls this or
    // `forgeEncodeOP`.
    return m_manager->Identify(query, operatingPoint);
}

UzoResult KXDataFormatManagerSingleton::forgeEncodeOP(std::string_view preset, const IKXNode& query,
                                                      ConstNIBPtr<IKXOperatingPoint>& operatingPoint) const
{
    return m_manager->ForgeEncodeOP(preset, query, operatingPoint);
}

UzoResult KXDataFormatManagerSingleton::queryEncodeChoices(std::string_view preset, const IKXNode& query,
                                                           ConstNIBPtr<IKXNode>& choices) const
{
    // The AAC query takes only negative codes from here as failure, whereas the callers of the two
    // searches above accept nothing but OK.
    return m_manager->QueryEncodeChoices(preset, query, choices);
}

} // namespace Vantrel::Processors
