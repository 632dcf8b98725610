#include "platform/Components/JovixHost.h"

#include "platform/MXF/Types/Platform.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

UzoPtr<IUzoComponentFactory> sessionFactory()
{
    UzoPtr<IUzoComponentFactory> factory;
    Jovix::Uzo::CPIUzoUnknown::Factory::Acquire(factory.outArg());
    return factory;
}

/// The class IDs of one component type, in the factory's order.
std::vector<_uzoUID> classesOf(IUzoComponentFactory& factory, const _uzoUID& componentType)
{
    std::vector<_uzoUID> classes;
    UzoPtr<IUzoEnumerator> definitions;
    if (factory.EnumerateDefinitions(componentType, definitions.outArg()) < 0 || !definitions)
        return classes;
    UzoPtr<IUzoDefinition> definition;
    while (definitions->Next(1, IID_IUzoDefinition, definition.outArgUntyped()) >= 0 && definition) {
        _uzoUID classId{};
        if (definition->CopyAttribute(UzoATTR_Definition_UID, UzoTypeID_UID, sizeof classId, &classId) >= 0)
            classes.push_back(classId);
    }
    return classes;
}

template <class Handler>
UzoPtr<Handler> createHandler(IUzoComponentFactory& factory, const _uzoUID& classId)
{
    UzoPtr<Handler> handler;
    factory.CreateComponent(classId, nullptr, Handler::iid, handler.outArgUntyped());
    return handler;
}

/// What the first handler of the type that gives one gives. A plug-in that throws is taken to refuse: nothing
/// unwinds through the interface.
template <class Handler, class Result, class Open>
UzoPtr<Result> firstTaker(const _uzoUID& componentType, Open open)
{
    const UzoPtr<IUzoComponentFactory> factory = sessionFactory();
    if (!factory)
        return nullptr;
    for (const _uzoUID& classId : classesOf(*factory, componentType)) {
        try {
            const UzoPtr<Handler> handler = createHandler<Handler>(*factory, classId);
            UzoPtr<Result> result;
            if (handler && open(*handler, result.outArg()) >= 0 && result)
                return result;
        } catch (...) {
        }
    }
    return nullptr;
}

} // namespace

UzoPtr<IVoskClip> CJovixHost::FindStreamHandler(const wchar_t* path)
{
    if (!path)
        return nullptr;
    return firstTaker<IVoskStreamHandler, IVoskClip>(
        UzoCompType_VoskStreamHandler,
        [path](IVoskStreamHandler& handler, IVoskClip** clip) { return handler.OpenClip(path, clip); });
}

UzoPtr<IVoskVolume> CJovixHost::FindVolumeHandler(const wchar_t* path)
{
    if (!path)
        return nullptr;
    return firstTaker<IVoskVolumeHandler, IVoskVolume>(
        UzoCompType_VoskVolumeHandler,
        [path](IVoskVolumeHandler& handler, IVoskVolume** volume) { return handler.OpenVolume(path, volume); });
}

UzoPtr<IVoskStreamInfo> CJovixHost::CreateStreamInstance(const _uzoUID& classId, const AAFMobID& mobID,
                                                         IVoskReadFileAccess* file)
{
    const UzoPtr<IUzoComponentFactory> factory = sessionFactory();
    if (!factory || !file)
        return nullptr;
    try {
        const auto handler = createHandler<IVoskStreamHandler>(*factory, classId);
        UzoPtr<IVoskStreamInfo> info;
        if (handler && handler->CreateStreamInfo(mobID, file, info.outArg()) >= 0)
            return info;
    } catch (...) {
    }
    return nullptr;
}

bool CJovixHost::AAF_Save(const wchar_t* path, IAAFFile* file, const void* /*productIdentification*/, bool overwrite)
{
    if (!path || !*path || !file || !file->GetBytes())
        return false;
    const std::string name = MXF::SDK::Platform::wstringToString(path);
    struct stat existing {};
    if (!overwrite && ::stat(name.c_str(), &existing) == 0)
        return false;

    std::FILE* stream = std::fopen(name.c_str(), "wb");
    if (!stream)
        return false;
    const std::size_t size = file->GetSize();
    const bool written = std::fwrite(file->GetBytes(), 1, size, stream) == size;
    const bool closed = std::fclose(stream) == 0;
    if (written && closed)
        return true;
    ::unlink(name.c_str());
    return false;
}
