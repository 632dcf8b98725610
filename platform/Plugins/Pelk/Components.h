#pragma once

#include "platform/Components/ComponentFactory.h"

#include <Vantrel/Components/IUzoComponentFactory.h>
#include <Vantrel/Plugins/Pelk.h>

// The components of the file-import layer that the library itself supplies.

namespace Pelk {

/// Adds them to the factory's classes; a host's own classes of the same identifiers still come first.
void registerComponents(IUzoComponentFactory& factory);

Jovix::Uzo::ComponentClass bigBufferManagerClass();
Jovix::Uzo::ComponentClass feederClass();
Jovix::Uzo::ComponentClass asyncQueueClass();
Jovix::Uzo::ComponentClass eventClass();
Jovix::Uzo::ComponentClass metadataTranslatorClass();

} // namespace Pelk
