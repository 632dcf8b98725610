#pragma once

#include "EditList/Forward.h"
#include "EditList/IEditSource.h"
#include "Model/Forward.h"

#include <memory>
#include <vector>

namespace Vantrel {
class IMediaAsset;
}

namespace Vantrel::EditList {

/// The composition as one asset: for each edit track the format that its clips are converted to, and the duration of
/// the shortest track. Computed by the constructor.
class EditListInfoMezzanine {
public:
    /// Every track keeps its own edit rate.
    explicit EditListInfoMezzanine(const EditListInfo& editList);
    /// Steered by the target's templates and presets; all tracks run at one rate. Tracks that the target cannot
    /// carry are erased from the edit list as well, so that its tracks and the mezzanine's correspond.
    EditListInfoMezzanine(EditListInfo& editList, const IMediaAsset& target);
    ~EditListInfoMezzanine();
    EditListInfoMezzanine(const EditListInfoMezzanine&) = delete;
    EditListInfoMezzanine& operator=(const EditListInfoMezzanine&) = delete;

    AssetInfo_ptr assetInfo() const;
    /// What the picture mezzanines ask the clip sources to be read with, from the last track to the first.
    const std::vector<IEditSourceOverrideRule_ptr>& sourceOverrideRules() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::EditList
