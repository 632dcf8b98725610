#pragma once

#include "EditList/IEditSource.h"

namespace Vantrel::EditList {

/// A source as an edit-list document names it: an identity and the description of the tracks that clips refer to,
/// with empty entries where nothing was described. It reaches no media.
class XMLLoadedEditSource final : public IEditSource {
public:
    explicit XMLLoadedEditSource(EditSourceID id);

    /// Cuts or pads the track list to `index` entries and appends the track, so that it stands at `index`.
    void setSourceTrack(EssenceTrackInfo_ptr track, std::size_t index);

    /// The held description itself, so that tracks set later are seen through it.
    AssetInfo_const_ptr extract() const override;
    const EditSourceID& id() const override { return m_id; }

private:
    EditSourceID m_id;
    AssetInfo_ptr m_assetInfo;
};

} // namespace Vantrel::EditList
