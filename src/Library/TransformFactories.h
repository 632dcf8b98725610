#pragma once

namespace Vantrel::Utilities {

/// Tells the picture and sound processing strategies of every transform that the present toggles allow, in place of
/// the factories that an earlier call registered.
void registerTransformFactories();

} // namespace Vantrel::Utilities
