/*
 * Starts and stops the libraries and registries that Vantrel stands on, and holds its settings and
 * instance name. A singleton forwards the public calls to its Impl, whose commonInit brings the
 * parts up in a fixed order and whose destructor takes them down. The plug-in session runs on the
 * caller's host object or, without one, on an internal host that logs through the library. The
 * singleton sits in a plain pointer without a lock, so its creation and destruction must not run
 * on two threads at once.
 */
#include <Vantrel/KivInitializer.h>

#include "AAF/AAFAssetInfoExtractor.h"
#include "DataIO/Network/Curl.h"
#include "Kiv/Log.h"
#include "Kiv/XML/XMLRuntime.h"
#include "Library/CodecLayer.h"
#include "Library/IOFactoryInternal.h"
#include "Library/JovixHostLogger.h"
#include "Library/SettingsLoader.h"
#include "Library/TolqFeatureRegistry.h"
#include "Library/TransformFactories.h"
#include "Sample/SampleBasedInputAsset.h"
#include "Utilities/Config.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/UzoUtils.h"
#include "platform/AAF/Runtime.h"
#include "platform/AAF/Types/Exceptions.h"
#include "platform/Components/JovixHost.h"
#include "platform/IMF/Runtime.h"
#include "platform/Plugins/Pelk/Components.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Logger.h>

#include <optional>

namespace Vantrel::Utilities {
namespace {

constexpr wchar_t globalSettingsFolder[] = L"" VANTREL_SETTINGS_ROOT "/Zuvo/Vantrel/";
constexpr char hostInterfaceVersion[] = "2.0.0.0";

KivInitializer* g_instance = nullptr;

/// Only AAF jobs need the layer, so no failure of it stops the start-up.
void startAafLayer()
{
    namespace Moravel = Moravel14::Zuvo::Generic;
    try {
        // Failure can show as false or as an exception; both end in a log line, and the caller
        // goes on.
        if (Moravel::InitAAFTK())
            VANTREL_LOG_INFO(L"Successfully initialized Moravel library.");
        else
            VANTREL_LOG_WARN(L"Failed to initialize Moravel library. See logs above for more details.");
    } catch (const Moravel::Exceptions::BaseException& exception) {
        VANTREL_LOG_ERROR(L"Moravel exception while trying to initialize AAF Toolkit: " << exception.what());
    } catch (const std::exception& exception) {
        VANTREL_LOG_ERROR(L"std::exception while trying to initialize AAF Toolkit: " << exception.what());
    } catch (...) {
        VANTREL_LOG_ERROR(L"Error while trying to initialize AAF Toolkit.");
    }
}

} // namespace

class VANTREL_LOCAL KivInitializer::Impl {
public:
    std::wstring instanceName;
    SettingsLoader settings{globalSettingsFolder};

    // Also runs where commonInit was never called or threw half-way, so a step may meet a part
    // that never started. The plug-in session ends before its logger is released. The resets are
    // explicit because members would otherwise go after the whole body, and the XML runtime goes
    // before curl, the reverse of their start.
    ~Impl()
    {
        TolqFeatureRegistry::shutdown();
        stopCodecLayer();
        CJovixHost::EndSession();
        m_hostLogger.reset();
        ::IMF::SDK::uninitialize();
        m_xml.reset();
        m_curl.reset();
    }

    void commonInit(IUzoUnknown* hostObject)
    {
        VANTREL_LOG_INFO(L"Vantrel initialization started.");
        startDependencies();

        TolqFeatureRegistry::startup();
        VANTREL_LOG_INFO(L"Tolq Feature Registry initialized.");

        // Set ahead of the global file, so that the flag is in place when that file's settings are
        // applied.
        settings.setHostOwnsFrameworkToggles(hostObject != nullptr);
        settings.applyGlobalFile();
        VANTREL_LOG_INFO(L"Vantrel settings initialized.");

        if (hostObject)
            startSessionWithHost(*hostObject);
        else
            startInternalSession();

        startCodecLayer();
        VANTREL_LOG_INFO(L"Kestrix initialized.");
        // Without a component factory the Pelk components stay unregistered and start-up goes on.
        if (const auto factory = uzoComponentFactory())
            Pelk::registerComponents(*factory);

        registerTransformFactories();
        VANTREL_LOG_INFO(L"Transform factories registered.");
        // The lambda captures nothing and looks the factory up when a session is opened, not now.
        setMediaSessionOpener(
            [](const JobDefinition& job) { return IOFactoryInternal::getInstance().createMediaSession(job); });
        Sample::setAAFFileDescriber(
            [](IUnknown* aafFile) { return AAF::AAFAssetInfoExtractor().extract(aafFile, /*checkOnly=*/false); });

        VANTREL_LOG_INFO(L"Vantrel initialized.");
    }

private:
    void startDependencies()
    {
        // A repeated initialize keeps the runtime that is there; a second emplace would destroy it
        // first and start another.
        if (!m_curl)
            m_curl.emplace();
        VANTREL_LOG_INFO(L"Curl library initialized.");

        // Both start with the first document or stylesheet; a job that has none, as a rewrap, never starts them.
        if (!m_xml)
            m_xml.emplace(Kiv::XML::XMLRuntime::Start::onFirstUse);
        VANTREL_LOG_INFO(L"Xerces and Xalan initialized.");

        ::IMF::SDK::initialize();
        startAafLayer();
    }

    // Here initUzo is called once the session has started; the internal host gets the same
    // function through its configuration instead.
    static void startSessionWithHost(IUzoUnknown& hostObject)
    {
        CJovixHost::StartSession(Jovix::Uzo::CPIUzoUnknown(&hostObject), false, hostInterfaceVersion);
        TolqFeatureRegistry::initUzo();
        VANTREL_LOG_INFO(L"Started JovixOzmHost with given Uzo Plugin Host.");
    }

    void startInternalSession()
    {
        // Held in a member so that this reference lasts until the destructor has ended the
        // session.
        m_hostLogger = UzoPtr<IVoskLogging>(JovixHostLogger::create());
        CJovixHost::StartSession(UzoHostConfig{m_hostLogger, TolqFeatureRegistry::initUzo}, false,
                                 hostInterfaceVersion);
        VANTREL_LOG_INFO(L"Started JovixOzmHost and internal Uzo Host.");
    }

    std::optional<DataIO::CurlRuntime> m_curl;
    std::optional<Kiv::XML::XMLRuntime> m_xml;
    UzoPtr<IVoskLogging> m_hostLogger;
};

KivInitializer::KivInitializer() : m_impl(std::make_unique<Impl>())
{
    // What a host does here before start-up is then in the log that its first appender receives.
    Logger::getInstance();
}

KivInitializer::~KivInitializer() = default;

KivInitializer& KivInitializer::getInstance()
{
    if (!g_instance)
        g_instance = new KivInitializer;
    return *g_instance;
}

// The pointer is already null when the destructor runs. A second call deletes null, which does
// nothing, and a later getInstance builds a new object with an empty instance name.
void KivInitializer::destroyInstance()
{
    delete std::exchange(g_instance, nullptr);
}

void KivInitializer::initialize(IUzoUnknown* hostObject)
{
    m_impl->commonInit(hostObject);
}

void KivInitializer::setInstanceName(const std::wstring& name)
{
    // An empty name is logged and ignored, so the earlier one stays.
    if (name.empty()) {
        VANTREL_LOG_WARN(L"KivInitializer: trying to set empty instance name");
        return;
    }
    VANTREL_LOG_INFO(L"KivInitializer::setInstanceName to " << name);
    m_impl->instanceName = name;
}

// The reference leads into the Impl: a later setInstanceName shows through it, and destroyInstance
// leaves it dangling.
const std::wstring& KivInitializer::instanceName() const
{
    return m_impl->instanceName;
}

void KivInitializer::initializeSettings(const void* document, std::size_t size)
{
    m_impl->settings.applyClientDocument(document, size);
}

void KivInitializer::initializeSettings(const std::wstring& path)
{
    m_impl->settings.applyClientFile(path);
}

// Repeats the step that start-up takes for the global file; the flag about who owns the framework
// toggles keeps the value commonInit gave it.
void KivInitializer::resetSettings()
{
    m_impl->settings.applyGlobalFile();
}

IConfig& KivInitializer::config()
{
    return Config::instance();
}

IFeatureRegistry& KivInitializer::featureRegistry()
{
    return FeatureRegistry::instance();
}

} // namespace Vantrel::Utilities
