#pragma once

#include "platform/AAF/Types/ObjectModel.h"

#include <string>

namespace Moravel14::Zuvo::Generic::Storage {

/// A preface and all it owns as a UTF-8 document in the manner of ST 2001-1, with one namespace for all names.
/// What the dictionary does not know is left out.
std::string writeRegXML(const Structural::Preface& preface);

/// One set and all it owns as a single element in the same manner, without prologue, declaring its namespace
/// itself so that it can stand inside another document.
std::string writeRegXMLElement(const MetadataSet& set);

} // namespace Moravel14::Zuvo::Generic::Storage
