#pragma once

#include "ChainProcessing/Strategies/PictureProcessingStrategy.h"

#include <string>

namespace Vantrel::ChainProcessing {

/// The options of the search for a way to an encoding label. Any label forces a transcode, and the H.264 proxies bring
/// the transforms that make their progressive pictures.
PictureProcessingSetup queryPictureProcessingSetup(const std::wstring& targetLabel);

} // namespace Vantrel::ChainProcessing
