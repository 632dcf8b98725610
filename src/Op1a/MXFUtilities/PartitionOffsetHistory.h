#pragma once

#include "Op1a/Forward.h"

#include <string>

namespace Vantrel::Op1a::MXFUtilities {

/// Points the reader at the farthest partition that another reader of the file has found.
void optimizeWithPartitionOffsetHistory(MXFIO::Reader2& reader, const std::wstring& path);

/// Passes the farthest partition that this reader has found on to later ones.
void storeLastPartitionLoadedForOptimization(MXFIO::Reader2& reader, const std::wstring& path);

} // namespace Vantrel::Op1a::MXFUtilities
