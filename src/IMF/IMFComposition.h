#pragma once

#include "EditList/Forward.h"
#include "IMF/IMFAssetInfoExtractor.h"
#include "Model/Forward.h"
#include "platform/IMF/Metadata/AM/AssetMap.h"
#include "platform/IMF/Metadata/CPL/CompositionPlaylist.h"
#include "platform/MXF/Types/Rational.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Kiv::DataIO {
class ConfinedFile;
}

namespace Vantrel::EditList {
class EditListReadingObjectsContainer;
}

namespace Vantrel::IMF {

/// An asset map of the input and the file that holds it.
struct PackageAssetMap {
    std::wstring path;
    ::IMF::SDK::Core::IMFSDKPtr<const ::IMF::SDK::Metadata::AM::AssetMap> map;
};

/// One per media file path of the input, in its order.
using AssetMaps = std::vector<PackageAssetMap>;

/// The composition's EditRate as the edit list holds it: each part from 0 to the largest 32-bit value, reduced, with
/// the sign on the numerator, and above zero. `InvalidCast` or `InvalidValue` otherwise, naming the composition and
/// the value, as a resource's rate is refused.
MXF::SDK::Templates::Rational32 compositionRateOf(const ::IMF::SDK::Metadata::CPL::CompositionPlaylist& cpl);

class IMFAssetInfoExtractor::Impl {
public:
    /// The composition's only segment as an edit list: a track per sequence and a clip per track-file resource, each
    /// file registered with the container's session manager and described by the OP1a extractor. Gathers the files'
    /// channel labels into `assetInfo`.
    EditList::EditListInfo_ptr extractComposition(EditList::EditListReadingObjectsContainer& container,
                                                  const ::IMF::SDK::Metadata::CPL::CompositionPlaylist& cpl,
                                                  const AssetMaps& assetMaps, bool flag, AssetInfo& assetInfo);

    /// Where the first asset map that lists the track file puts it. The package is the folder of the composition,
    /// whichever asset map names the file: an absolute path, a path that leaves the folder and a path to anything but
    /// a regular file are refused. While the result lives, the file is read only as it was found there.
    std::shared_ptr<const Kiv::DataIO::ConfinedFile> locateResourceFilepath(const AssetMaps& assetMaps,
                                                                            const ::IMF::SDK::Types::UUID& id) const;

    IEventNotifier* m_eventNotifier = nullptr;
    std::int64_t m_notificationPeriod = 0;
    std::filesystem::path m_cplFolder;
};

} // namespace Vantrel::IMF
