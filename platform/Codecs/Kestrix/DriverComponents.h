#pragma once

#include "platform/Codecs/Engine/Transform.h"
#include "platform/Codecs/Kestrix/Drivers.h"

namespace codecs {

/// `threads` is a `node_driver_allocation`, or null for one thread.
NIBPtr<IKXTransformDriverSB> createTransformDriver(TransformPlan plan, const IKXNode* threads);

NIBPtr<IGOPCloser> createGopCloser();

} // namespace codecs
