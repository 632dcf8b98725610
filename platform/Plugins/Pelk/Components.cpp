/*
 * Registers the component classes of this namespace with the factory, and does nothing if the
 * factory offers no IComponentRegistry.
 */
#include "platform/Plugins/Pelk/Components.h"

namespace Pelk {

void registerComponents(IUzoComponentFactory& factory)
{
    const auto registry = uzoQuery<Jovix::Uzo::IComponentRegistry>(&factory);
    if (!registry)
        return;
    for (const Jovix::Uzo::ComponentClass& each :
         {bigBufferManagerClass(), feederClass(), asyncQueueClass(), eventClass(), metadataTranslatorClass()})
        registry->registerClass(each);
}

} // namespace Pelk
