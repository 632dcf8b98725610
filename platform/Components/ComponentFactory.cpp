#include "platform/Components/ComponentFactory.h"

#include "platform/Components/Value.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace Jovix::Uzo {
namespace {

class Definition : public Implements<IUzoDefinition> {
public:
    explicit Definition(const ComponentClass& described)
        : m_attributes{{UzoATTR_Definition_UID, makeValue(described.classId)},
                       {UzoATTR_Definition_Name, makeValue(described.name)}}
    {
    }

    UzoResult GetAttributeInfo(const _uzoUID& attribute, _uzoUID* typeId, std::size_t* byteCount) override
    {
        const auto found = m_attributes.find(attribute);
        return found == m_attributes.end() ? UzoResult_NotFound : found->second->GetValueInfo(typeId, byteCount);
    }

    UzoResult CopyAttribute(const _uzoUID& attribute, const _uzoUID& typeId, std::size_t byteCount,
                            void* value) override
    {
        const auto found = m_attributes.find(attribute);
        return found == m_attributes.end() ? UzoResult_NotFound : found->second->CopyValue(typeId, byteCount, value);
    }

private:
    const std::map<_uzoUID, UzoPtr<IUzoValue>> m_attributes;
};

using Definitions = std::vector<UzoPtr<IUzoDefinition>>;

class DefinitionEnumerator : public Implements<IUzoEnumerator> {
public:
    explicit DefinitionEnumerator(Definitions definitions) : m_definitions(std::move(definitions)) {}

    UzoResult Next(std::uint32_t count, const _uzoUID& interfaceId, void** objects) override
    {
        if (!objects)
            return UzoResult_InvalidArgument;
        std::fill_n(objects, count, nullptr);
        if (count > m_definitions.size() - m_next)
            return UzoResult_NotFound;
        if (interfaceId != IID_IUzoDefinition && interfaceId != IID_IUzoUnknown)
            return UzoResult_NoInterface;
        for (std::uint32_t i = 0; i < count; ++i)
            m_definitions[m_next++]->QueryInterface(interfaceId, &objects[i]);
        return UzoResult_OK;
    }

private:
    const Definitions m_definitions;
    std::size_t m_next = 0;
};

class ComponentFactory : public Implements<IUzoComponentFactory, IUzoSingletonManager, IComponentRegistry> {
public:
    explicit ComponentFactory(UzoPtr<IUzoComponentFactory> hostFactory) : m_hostFactory(std::move(hostFactory)) {}

    UzoResult CreateComponent(const _uzoUID& classId, IUzoUnknown* outer, const _uzoUID& interfaceId,
                              void** object) override
    {
        if (!object)
            return UzoResult_InvalidArgument;
        if (m_hostFactory && m_hostFactory->CreateComponent(classId, outer, interfaceId, object) == UzoResult_OK)
            return UzoResult_OK;

        *object = nullptr;
        if (outer)
            return UzoResult_NotImplemented;
        try {
            const auto create = creatorOf(classId);
            return create ? create()->QueryInterface(interfaceId, object) : UzoResult_NotFound;
        } catch (const std::bad_alloc&) {
            return UzoResult_OutOfMemory;
        } catch (...) {
            return UzoResult_Failed;
        }
    }

    UzoResult EnumerateDefinitions(const _uzoUID& componentType, IUzoEnumerator** enumerator) override
    {
        if (!enumerator)
            return UzoResult_InvalidArgument;

        Definitions definitions = hostDefinitions(componentType);
        const std::lock_guard lock(m_mutex);
        for (const ComponentClass& registered : m_classes) {
            if (registered.componentType == componentType)
                definitions.emplace_back(makeComponent<Definition>(registered));
        }
        *enumerator = makeComponent<DefinitionEnumerator>(std::move(definitions)).detach();
        return UzoResult_OK;
    }

    UzoResult GetSingleton(const _uzoUID& classId, const _uzoUID& interfaceId, void** object) override
    {
        if (!object)
            return UzoResult_InvalidArgument;
        const auto hostManager = uzoQuery<IUzoSingletonManager>(m_hostFactory);
        if (hostManager && hostManager->GetSingleton(classId, interfaceId, object) == UzoResult_OK)
            return UzoResult_OK;

        *object = nullptr;
        const std::lock_guard lock(m_singletonMutex);
        UzoPtr<IUzoUnknown>& singleton = m_singletons[classId];
        if (!singleton) {
            const UzoResult result = CreateComponent(classId, nullptr, IID_IUzoUnknown, singleton.outArgUntyped());
            if (result != UzoResult_OK)
                return result;
        }
        return singleton->QueryInterface(interfaceId, object);
    }

    void registerClass(ComponentClass componentClass) override
    {
        const std::lock_guard lock(m_mutex);
        if (const auto known = findClass(componentClass.classId); known != m_classes.end())
            *known = std::move(componentClass);
        else
            m_classes.push_back(std::move(componentClass));
    }

    void unregisterClass(const _uzoUID& classId) override
    {
        const std::lock_guard singletonLock(m_singletonMutex);
        m_singletons.erase(classId);

        const std::lock_guard lock(m_mutex);
        if (const auto known = findClass(classId); known != m_classes.end())
            m_classes.erase(known);
    }

private:
    std::vector<ComponentClass>::iterator findClass(const _uzoUID& classId)
    {
        return std::find_if(m_classes.begin(), m_classes.end(),
                            [&](const ComponentClass& known) { return known.classId == classId; });
    }

    std::function<UzoPtr<IUzoUnknown>()> creatorOf(const _uzoUID& classId)
    {
        const std::lock_guard lock(m_mutex);
        const auto known = findClass(classId);
        return known == m_classes.end() ? nullptr : known->create;
    }

    Definitions hostDefinitions(const _uzoUID& componentType) const
    {
        Definitions definitions;
        UzoPtr<IUzoEnumerator> enumerator;
        if (!m_hostFactory || m_hostFactory->EnumerateDefinitions(componentType, enumerator.outArg()) < 0)
            return definitions;

        UzoPtr<IUzoDefinition> definition;
        while (enumerator && enumerator->Next(1, IID_IUzoDefinition, definition.outArgUntyped()) >= 0 && definition)
            definitions.push_back(definition);
        return definitions;
    }

    const UzoPtr<IUzoComponentFactory> m_hostFactory;

    std::mutex m_mutex;
    std::vector<ComponentClass> m_classes;

    /// Taken before `m_mutex`. Recursive, because one singleton may ask for another while it is created.
    std::recursive_mutex m_singletonMutex;
    std::map<_uzoUID, UzoPtr<IUzoUnknown>> m_singletons;
};

} // namespace

UzoPtr<IUzoComponentFactory> createComponentFactory(UzoPtr<IUzoComponentFactory> hostFactory)
{
    return makeComponent<ComponentFactory>(std::move(hostFactory));
}

} // namespace Jovix::Uzo
