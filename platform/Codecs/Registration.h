#pragma once

#include <Vantrel/Components/IUzoComponentFactory.h>

namespace codecs {

/// Adds the component classes of Kestrix and Pellion to a session's factory. Call it after every start of a session.
/// Nothing is opened or started. False when the factory takes no classes.
bool registerComponents(IUzoComponentFactory& factory);

} // namespace codecs
