#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/IConfig.h>
#include <Vantrel/IFeatureRegistry.h>

#include <cstddef>
#include <memory>
#include <string>

class IUzoUnknown;

namespace Vantrel::Utilities {

/// Starts and stops what the library depends on, and gives the host its settings. The functions of
/// <Vantrel/Library.h> create and destroy it. It takes no lock: call it from one thread, while no job runs.
class VANTREL_API KivInitializer : public Core::PublicAllocation {
public:
    static KivInitializer& getInstance();

    /// Shuts down whatever has been started.
    static void destroyInstance();

    /// Runs the start-up sequence. `hostObject` may be null.
    void initialize(IUzoUnknown* hostObject);

    /// An empty name is ignored, with a warning.
    void setInstanceName(const std::wstring& name);
    const std::wstring& instanceName() const;

    /// Applies the default settings and then a document of the schema VantrelConfig.xsd, which takes the place of the
    /// global settings file. A missing or invalid document throws `ParseError` and leaves the defaults; a null
    /// `document` with a `size` above zero throws `InvalidValue` and leaves the settings as they were.
    void initializeSettings(const void* document, std::size_t size);
    void initializeSettings(const std::wstring& path);

    /// Applies the default settings and then the global settings file, as start-up does.
    void resetSettings();

    IConfig& config();
    IFeatureRegistry& featureRegistry();

private:
    KivInitializer();
    ~KivInitializer();

    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Utilities
