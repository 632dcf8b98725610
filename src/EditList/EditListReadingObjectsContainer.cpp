/*
 * Replacing the composition also hands it to the session manager and empties the coded fills,
 * which belong to the composition set before.
 */
#include "EditList/EditListReadingObjectsContainer.h"

#include "EditList/EditListInfo.h"

namespace Vantrel::EditList {

EditListReadingObjectsContainer::EditListReadingObjectsContainer() = default;

EditListReadingObjectsContainer::~EditListReadingObjectsContainer() = default;

void EditListReadingObjectsContainer::setEditListInfo(EditListInfo_ptr editList)
{
    m_editListInfo = std::move(editList);
    m_sessionManager.setComposition(m_editListInfo);
    m_codedFills.clear();
}

} // namespace Vantrel::EditList
