/*
 * Declares the factories of the two components where callers begin.
 */
#pragma once

#include "platform/Codecs/Kestrix/Kestrix.h"

namespace codecs {

NIBPtr<IKXMaster> createMaster();
NIBPtr<IKXDataFormatManager> createDataFormatManager();

} // namespace codecs
