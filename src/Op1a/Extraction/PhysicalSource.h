#pragma once

#include "Op1a/Extraction/Context.h"

namespace Vantrel::Op1a::Extraction {

/// Describes the tape or file that the file packages name as their source, and places the asset's start timecode in
/// it. Where they name none that can be understood, the file itself is described as an import, around that timecode.
void fillSourceInfo(Context& context);

} // namespace Vantrel::Op1a::Extraction
