/*
 * Fetches resource bytes through the resource manager and gives the library's folder as a wide
 * string.
 */
#include "Utilities/GlobalUtils.h"

#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Utilities/Resources/ResourceManager.h"
#include "platform/Machine/LibraryFolder.h"

namespace Vantrel::Utilities::GlobalUtils {

bool loadXPlatResource(const std::string& id, const unsigned char*& data, std::size_t& size)
{
    // Reset before the lookup, so that one which fails without writing its outputs still leaves
    // null and 0.
    data = nullptr;
    size = 0;
    return Resources::ResourceManager::getInstance().loadResource(id, data, size);
}

std::wstring modulePath()
{
    const std::string& folder = Machine::libraryFolder();
    KIV_ENFORCE(!folder.empty(), NotFound, L"The loader does not know the library's file.");
    return Kiv::Utilities::StringHelper::stringToWstring(folder);
}

} // namespace Vantrel::Utilities::GlobalUtils
