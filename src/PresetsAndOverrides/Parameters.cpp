/*
 * Lets source overrides apply themselves to an asset through the shared utilities, with logging
 * on.
 */
#include "PresetsAndOverrides/Parameters.h"

#include "PresetsAndOverrides/Utilities.h"

namespace Vantrel::PresetsAndOverrides {

void SourceOverrides::applyTo(AssetInfo& assetInfo) const
{
    Utilities::updateAssetInfoWithSourceOverrides(assetInfo, *this, /*log=*/true);
}

} // namespace Vantrel::PresetsAndOverrides
