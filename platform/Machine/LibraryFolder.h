#pragma once

#include <string>

namespace Machine {

/// The absolute folder of the object that holds this code (the library, or a program that links the library's code
/// itself), without a final slash; empty if the loader cannot name it. It is taken once, as the object is loaded: the
/// loader may have found the object by a relative path (a relative LD_LIBRARY_PATH, say), which would lead elsewhere
/// once the process has changed its working folder.
const std::string& libraryFolder();

} // namespace Machine
