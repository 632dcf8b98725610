#pragma once

namespace Vantrel::Utilities {

/// Tells the picture and sound processing strategies of every transform that the present toggles allow.
void registerTransformFactories();

} // namespace Vantrel::Utilities
