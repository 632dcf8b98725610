#pragma once

#include "Kiv/DataIO/ConfinedFile.h"

#include <memory>
#include <string>

namespace Kiv::DataIO {

/// The file that a document names by a path relative to the folder that it belongs to, as a package's asset map
/// names its track files. Documents come from outside, so the file must lie inside that folder once `..` and
/// symbolic links are resolved, and be a regular file: a device or a pipe would be read without end or block the
/// reader. A file that does not exist is left to the one who opens it, who reports it as missing.
///
/// While the result lives, its path is opened only beneath the folder and only as the file checked here (see
/// `ConfinedFile`), so the reader is to hold it for as long as it may open the file.
///
/// Throws `OperationNotAllowed`, naming the document and the path, for an absolute path, a path that leaves the
/// folder, a path through a link that leads nowhere yet (it could be pointed outside before the file is opened), a
/// path that climbs out of a folder that does not exist (the system cannot open it, whatever lies where its text
/// leads) and a path to anything but a regular file.
std::shared_ptr<const ConfinedFile> resolveInFolder(const std::wstring& folder, const std::wstring& path,
                                                    const std::wstring& document);

} // namespace Kiv::DataIO
