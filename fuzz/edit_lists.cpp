#include "fuzz/Support/FuzzInput.h"

#include "EditList/EditListInfo.h"
#include "EditList/NetworkLocatorMapParser.h"

#include <string>

// Edit lists and locator maps that hosts hand over, as documents in memory.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::startLibrary();
    Fuzz::expectOnlyLibraryFailures([&] { Vantrel::EditList::EditListInfo().load(data, size); });
    // The parser takes text that ends at its first zero byte.
    const std::string text(Fuzz::bytes(data, size));
    Fuzz::expectOnlyLibraryFailures(
        [&] { Vantrel::EditList::NetworkLocatorMapParser().loadNetworkLocatorMapFromBuffer(text.c_str()); });
    return 0;
}
