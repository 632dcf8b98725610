#pragma once

#include "platform/IMF/Metadata/CPL/CompositionPlaylist.h"

#include <string>

namespace IMF::SDK::Metadata::CPL {

/// The namespaces of the composition playlists that the layer writes.
inline constexpr wchar_t cplNamespace[] = L"http://www.smpte-ra.org/schemas/2067-3/2016";
inline constexpr wchar_t coreConstraintsNamespace[] = L"http://www.smpte-ra.org/schemas/2067-2/2016";

/// The element of a sequence list that holds a sequence of that type, as "prefix:name"; the prefix "cc" stands
/// for the core constraints, no prefix for the composition playlist's own namespace.
std::string sequenceElementName(SequenceType type);

/// `OTHER_SEQUENCE` for an element that no type has.
SequenceType sequenceTypeOf(const std::wstring& localName);

std::wstring applicationURI(ApplicationIdentification application);

} // namespace IMF::SDK::Metadata::CPL
