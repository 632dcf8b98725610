#pragma once

#include "EditList/CodedFills.h"
#include "EditList/EditListSessionManager.h"
#include "Model/Forward.h"

#include <Vantrel/MediaSession.h>

namespace Vantrel::EditList {

/// What the session of a composition holds: the composition, its mezzanine format, and the sessions of its sources.
/// Set while the input is described, before the chain's threads start, and read by them afterwards.
class EditListReadingObjectsContainer final : public IReadingObjectsContainer {
public:
    EditListReadingObjectsContainer();
    ~EditListReadingObjectsContainer() override;

    const EditListInfo_ptr& editListInfo() const { return m_editListInfo; }
    /// Also hands it to the session manager as its composition.
    void setEditListInfo(EditListInfo_ptr editList);

    /// Null until set.
    const AssetInfo_ptr& mezzanineFormat() const { return m_mezzanineFormat; }
    void setMezzanineFormat(AssetInfo_ptr format)
    {
        m_mezzanineFormat = std::move(format);
        m_codedFills.clear();
    }

    bool sourceHasFillersOverride() const { return m_sourceHasFillersOverride; }
    void setSourceHasFillersOverride(bool hasFillers) { m_sourceHasFillersOverride = hasFillers; }

    EditListSessionManager& sourceSessionManager() const { return m_sessionManager; }

    /// Of the mezzanine format and the composition as they are set.
    CodedFills& codedFills() const { return m_codedFills; }

private:
    EditListInfo_ptr m_editListInfo;
    AssetInfo_ptr m_mezzanineFormat;
    mutable EditListSessionManager m_sessionManager;
    mutable CodedFills m_codedFills;
    bool m_sourceHasFillersOverride = false;
};

} // namespace Vantrel::EditList
