#pragma once

#include "Utilities/Resources/EmbeddedResource.h"

#include <map>
#include <mutex>
#include <vector>

namespace Vantrel::Utilities::Resources {

/// Inflates each resource at its first request and keeps the bytes. Any thread may ask.
class ResourceManager {
public:
    /// The manager of the resources that are embedded in the library.
    static ResourceManager& getInstance();

    /// The table must outlive the manager.
    explicit ResourceManager(std::span<const EmbeddedResource> resources);

    /// False for an unknown id, with the outputs untouched. Throws `IOError` if the resource is damaged.
    bool loadResource(std::string_view id, const unsigned char*& data, std::size_t& size);

private:
    std::map<std::string_view, const EmbeddedResource*> m_registered;
    std::mutex m_mutex;
    std::map<std::string_view, std::vector<unsigned char>> m_loaded;
};

} // namespace Vantrel::Utilities::Resources
