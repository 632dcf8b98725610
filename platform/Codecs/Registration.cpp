/*
 * Adds the component classes of this library to a factory, each as a class ID, a name and a
 * function that creates an object. Nothing is created during the registration itself; the
 * functions are only stored with the registry.
 */
#include "platform/Codecs/Registration.h"

#include "platform/Codecs/Kestrix/DriverComponents.h"
#include "platform/Codecs/Kestrix/HostComponents.h"
#include "platform/Codecs/Pellion/Components.h"
#include "platform/Components/ComponentFactory.h"

namespace codecs {

bool registerComponents(IUzoComponentFactory& factory)
{
    const auto registry = uzoQuery<Jovix::Uzo::IComponentRegistry>(&factory);
    // A factory without the registry interface takes no classes, and this is found out before the
    // first one is added.
    if (!registry)
        return false;
    const auto add = [&registry](const _uzoUID& classId, const wchar_t* name, auto create) {
        // The stored function holds a copy of create and not the registry, so it does not depend
        // on this call's local variables.
        registry->registerClass({classId, name, [create] { return uzoQuery<IUzoUnknown>(create()); }});
    };

    add(UzoCompID_KXHost, L"KXHost", createMaster);
    add(UzoCompID_KXDataFormatManager, L"KXDataFormatManager", createDataFormatManager);
    add(UzoCompID_GOPCloser, L"GOPCloser", createGopCloser);

    using namespace Pellion;
    // The three data formats share one creator and differ only in the ID and name under which it
    // is registered.
    add(VornCompID_UncompressedDataFormat, L"UncompressedDataFormat", createDataFormat);
    add(UzoCompID_CompressedAudioDataFormat, L"CompressedAudioDataFormat", createDataFormat);
    add(UzoCompID_UncompressedAudioDataFormat, L"UncompressedAudioDataFormat", createDataFormat);
    add(VornCompID_DataFormatEnumerator, L"DataFormatEnumerator", createDataFormatEnumerator);
    add(UzoCompID_AudioDataFormatEnumerator, L"AudioDataFormatEnumerator", createAudioDataFormatEnumerator);
    add(VornCompID_BufferDescriptor, L"BufferDescriptor", createBufferDescriptor);
    add(VornCompID_Channel, L"Channel", createChannel);
    add(UzoCompID_SampleDescription, L"SampleDescription", createSampleDescription);
    return true;
}

} // namespace codecs
