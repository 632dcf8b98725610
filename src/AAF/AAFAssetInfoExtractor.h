#pragma once

#include "Jobs/IAssetInfoExtractor.h"

#include "platform/MXF/Types/UMID32.h"

#include <map>
#include <memory>
#include <string>

class IUnknown;

namespace Moravel14::Zuvo::Generic {
class ContainerIF;
namespace Types {
class MobID;
}
} // namespace Moravel14::Zuvo::Generic

namespace Vantrel::AAF {

/// Describes the master clip that an AAF file holds. One extraction at a time.
///
/// Each entry hands `checkOnly` to the fixing of the tracks: with false inconsistent fields are corrected, with true
/// they fail with `InvalidFormat`. Failures of the AAF layer come out as `MoravelException`, and those of reading the
/// file as `IOError`. After a successful extraction the warnings queued in the process go to the notifier, if there is
/// one.
class AAFAssetInfoExtractor final : public IAssetInfoExtractor {
public:
    AAFAssetInfoExtractor();
    ~AAFAssetInfoExtractor() override;

    /// Opens the AAF that the input asset names as its meta file, which stays open until the next opening entry.
    AssetInfo_ptr extract(const MediaSessionInternal& session, bool checkOnly) override;

    /// Opens an AAF that a host or a plug-in holds in memory as an `IAAFFile`.
    AssetInfo_ptr extract(IUnknown* aafFile, bool checkOnly);

    /// Describes a container that the caller keeps open.
    AssetInfo_ptr extract(const Moravel14::Zuvo::Generic::ContainerIF& container, bool checkOnly);

    /// The interval is not used.
    void setEventNotifier(IEventNotifier* notifier, std::int64_t hangDetectionMilliseconds) override;

    /// From now on, describes that master mob rather than the container's only one.
    void setMasterMobID(const Moravel14::Zuvo::Generic::Types::MobID& masterMobID);

    /// From now on, a picture whose descriptor leaves its compression to the bitstream, as privately labelled VC-3
    /// does, is told by the first frame of its media file: the one that `mediaFiles` gives for its file mob, or else
    /// the one that the file mob's locator names. A track of neither stays undescribed. The extraction throws
    /// `IOError` where that file cannot be opened.
    void setMediaFilesToRead(std::map<MXF::SDK::Types::UMID32, std::wstring> mediaFiles);

    class Impl;

private:
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::AAF
