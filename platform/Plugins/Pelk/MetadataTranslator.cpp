/*
 * Turns a container's metadata into an AAF file object. Translate asks the container for its
 * metadata, reads it as a typed value, copies the bytes out and builds the file from them.
 */
#include "platform/Components/Value.h"
#include "platform/Plugins/Pelk/Components.h"

#include <vector>

namespace Pelk {
namespace {

/// A handler gives its clip's description as the bytes of an AAF file; the translator checks their type and hands
/// them over as a file object.
class MetadataTranslator : public Jovix::Uzo::Implements<IMetadataTranslator> {
public:
    UzoResult Translate(IContainerBase* container, IUzoUnknown* options, IUnknown** aafFile) override
    {
        // No options are supported, so the pointer has to be null.
        if (!container || !aafFile || options)
            return UzoResult_InvalidArgument;
        *aafFile = nullptr;

        UzoPtr<IUzoUnknown> metadata;
        if (const UzoResult result = container->GetMetadata(metadata.outArg()); result < 0)
            return result;
        const auto value = uzoQuery<IUzoValue>(metadata);
        if (!value)
            return UzoResult_NoInterface;
        _uzoUID type{};
        std::size_t size = 0;
        if (const UzoResult result = value->GetValueInfo(&type, &size); result < 0)
            return result;
        // Checked before anything is allocated or copied; an empty value is refused just like one
        // of another type.
        if (type != UzoTypeID_AAFFileBytes || size == 0)
            return UzoResult_InvalidArgument;

        // This copy lasts only until the method returns, so the file object handed to the caller
        // must not depend on it.
        std::vector<std::uint8_t> bytes(size);
        if (const UzoResult result = value->CopyValue(type, size, bytes.data()); result < 0)
            return result;
        IAAFFile* file = createAAFFile(bytes.data(), bytes.size());
        if (!file)
            return UzoResult_OutOfMemory;
        *aafFile = file;
        return UzoResult_OK;
    }
};

} // namespace

Jovix::Uzo::ComponentClass metadataTranslatorClass()
{
    return Jovix::Uzo::componentClass<MetadataTranslator>(UzoCompID_MetadataTranslator, L"Metadata translator");
}

} // namespace Pelk
