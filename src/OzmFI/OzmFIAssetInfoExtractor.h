#pragma once

#include "Jobs/IAssetInfoExtractor.h"
#include "Model/Forward.h"

#include <Vantrel/Plugins/Pelk.h>

#include <memory>

namespace Vantrel::OzmFI {

/// Describes a clip that a container handler reads: from the AAF form that the metadata translator makes of the
/// handler's metadata, brought in line with what the handler itself reports (track count, duration, each track's
/// start and origin), whose values win. Each call blocks until the handler has answered.
class OzmFIAssetInfoExtractor final : public IAssetInfoExtractor {
public:
    OzmFIAssetInfoExtractor();
    ~OzmFIAssetInfoExtractor() override;

    /// The session must be an `OzmFIMediaSession`.
    AssetInfo_ptr extract(const MediaSessionInternal& session, bool extractionFlag) override;
    AssetInfo_ptr extract(Pelk::IContainerBase& container, bool extractionFlag);
    /// Receives the warnings of reading the AAF form.
    void setEventNotifier(IEventNotifier* notifier, std::int64_t context) override;

    /// Throws `InvalidElement` at the first difference in track count, start or origin; changes nothing.
    static void validateCompatibility(const AssetInfo& assetInfo, Pelk::IContainerBase& container);
    /// Takes the handler's track starts, origins and duration where they differ, with a warning for each.
    static void reconcileWithContainer(AssetInfo& assetInfo, Pelk::IContainerBase& container);

private:
    struct Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::OzmFI
