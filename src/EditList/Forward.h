/*
 * Lets a header hold shared pointers to edit-list types without including their definitions.
 */
#pragma once

#include <memory>

// The edit-list types by name only.

namespace Vantrel::EditList {

class EditClip;
class EditListInfo;
class EditTrack;
// Its shared pointer aliases stand with its definition in IEditSource.h.
class IEditSource;

using EditClip_ptr = std::shared_ptr<EditClip>;
using EditClip_const_ptr = std::shared_ptr<const EditClip>;
using EditTrack_ptr = std::shared_ptr<EditTrack>;
using EditTrack_const_ptr = std::shared_ptr<const EditTrack>;
using EditListInfo_ptr = std::shared_ptr<EditListInfo>;
using EditListInfo_const_ptr = std::shared_ptr<const EditListInfo>;

} // namespace Vantrel::EditList
