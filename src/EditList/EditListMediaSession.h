#pragma once

#include "EditList/EditListReadingObjectsContainer.h"
#include "EditList/NetworkLocatorMapParser.h"
#include "Jobs/MediaSessionInternal.h"

namespace Vantrel::EditList {

/// The session of a composition: a simple-sequence AAF or an IMF package. Its sources are opened through the
/// container's session manager; the job's locator map, if it names one, is read at construction.
class EditListMediaSession final : public MediaSessionInternal {
public:
    /// Throws for a locator map that cannot be read.
    explicit EditListMediaSession(const JobDefinition& job);

    EditListReadingObjectsContainer& getContainer() const override { return m_container; }
    bool isEditList() const override { return true; }
    std::vector<std::wstring> filesReadThroughTheInput() const override;

    /// The media file of each source package, by its UMID.
    const NetworkLocatorMap& locatorMap() const { return m_locatorMapParser.networkLocatorMap(); }

private:
    mutable EditListReadingObjectsContainer m_container;
    NetworkLocatorMapParser m_locatorMapParser;
};

} // namespace Vantrel::EditList
