#pragma once

#include "platform/AAF/Types/ObjectModel.h"

#include <string>

namespace Moravel14::Zuvo::Generic::Storage {

/// A preface and all it owns as a UTF-8 document in the manner of ST 2001-1, with one namespace for all names.
/// What the dictionary does not know is left out.
std::string writeRegXML(const Structural::Preface& preface);

} // namespace Moravel14::Zuvo::Generic::Storage
