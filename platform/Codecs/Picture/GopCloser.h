#pragma once

#include "platform/Codecs/Engine/Transform.h"

namespace codecs {

/// Codes the start of an AVC stream anew, up to its first IDR picture, so that it begins with one. All later units,
/// and all units of a stream that already does, pass unchanged. The count of pictures stays.
TransformPlan planGopClosing();

} // namespace codecs
