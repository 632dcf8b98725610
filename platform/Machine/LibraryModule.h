#pragma once

#include <string>

namespace Machine {

/// The version of the library, which each of its modules exports as a text under a name of its own, so that a module
/// of another version is refused before its entry point is called: the tables of operations may differ between them.
inline constexpr char moduleVersion[] = VANTREL_MODULE_VERSION;

/// Opens a module of the library, for good, from the folder of the object that holds this code: the library, or a
/// program that links the library's code itself (the build links the modules into the folder of each). Gives its
/// entry point `entry` if its text `versionName` is `moduleVersion`. Throws `std::runtime_error` when the module cannot
/// be opened ("`what` PATH cannot be opened: REASON."), is of another version or lacks the entry point; a later call
/// tries again.
void* openLibraryModule(const std::string& what, const char* file, const char* versionName, const char* entry);

} // namespace Machine
