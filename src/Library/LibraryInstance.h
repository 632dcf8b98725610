#pragma once

namespace Vantrel {

/// Whether the host is between `initialize` and `uninitialize`, even if the start-up failed. Any thread.
bool libraryIsInitialized();

} // namespace Vantrel
