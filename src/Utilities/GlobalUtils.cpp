#include "Utilities/GlobalUtils.h"

#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Utilities/Resources/ResourceManager.h"

#include <dlfcn.h>

#include <filesystem>

namespace Vantrel::Utilities::GlobalUtils {

bool loadXPlatResource(const std::string& id, const unsigned char*& data, std::size_t& size)
{
    data = nullptr;
    size = 0;
    return Resources::ResourceManager::getInstance().loadResource(id, data, size);
}

std::wstring modulePath()
{
    // The address of an exported function may be that of the host's jump table, so a private object is asked for.
    static const char anchor = 0;
    Dl_info module{};
    KIV_ENFORCE(dladdr(&anchor, &module) != 0, NotFound, L"The loader does not know the library's file.");
    return Kiv::Utilities::StringHelper::stringToWstring(
        std::filesystem::path(module.dli_fname).parent_path().string());
}

} // namespace Vantrel::Utilities::GlobalUtils
