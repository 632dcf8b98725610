/*
 * Serves embedded files by id from a table that the constructor indexes. A request finds its entry
 * there, then inflates the stream into m_loaded unless an earlier request has done so. The caller
 * gets a pointer to those stored bytes, not a copy.
 */
#include "Utilities/Resources/ResourceManager.h"

#include "Kiv/Assert.h"

#include <zlib.h>

namespace Vantrel::Utilities::Resources {
namespace {

std::vector<unsigned char> inflated(const EmbeddedResource& resource)
{
    std::vector<unsigned char> bytes(resource.inflatedSize);
    uLongf size = bytes.size();
    // The size goes in as the buffer's capacity and comes out as the number of bytes written.
    const int error = uncompress(bytes.data(), &size, resource.zlibStream.data(), resource.zlibStream.size());
    KIV_ENFORCE(error == Z_OK, IOError, L"Error loading resource");
    bytes.resize(size);
    return bytes;
}

} // namespace

ResourceManager& ResourceManager::getInstance()
{
    static ResourceManager manager(embeddedResources());
    return manager;
}

ResourceManager::ResourceManager(std::span<const EmbeddedResource> resources)
{
    for (const EmbeddedResource& resource : resources)
        m_registered[resource.id] = &resource;
}

bool ResourceManager::loadResource(std::string_view id, const unsigned char*& data, std::size_t& size)
{
    const auto registered = m_registered.find(id);
    if (registered == m_registered.end())
        return false;

    // Only m_loaded changes after construction, so the lookup above needs no lock. Inflating under
    // the lock keeps two threads from doing the same work twice.
    const std::lock_guard lock(m_mutex);
    auto loaded = m_loaded.find(id);
    if (loaded == m_loaded.end())
        loaded = m_loaded.emplace(registered->first, inflated(*registered->second)).first;
    // Map nodes do not move, so the pointer stays valid while other resources are added.
    data = loaded->second.data();
    size = loaded->second.size();
    return true;
}

} // namespace Vantrel::Utilities::Resources
