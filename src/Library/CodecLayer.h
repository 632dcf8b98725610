#pragma once

namespace Vantrel::Utilities {

/// Makes the codecs available in the session that has just been started, and sends their messages to the library's log.
/// No codec is opened and no table built. A failure is only logged, since many jobs need no codec.
void startCodecLayer();

/// Call it before the session ends.
void stopCodecLayer();

} // namespace Vantrel::Utilities
