#include "fuzz/Support/FuzzInput.h"

#include "Handlers/AssetInfoHandler.h"

// Descriptions that hosts hand back: the asset information document and the media asset description.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::startLibrary();
    Fuzz::expectOnlyLibraryFailures([&] { Vantrel::AssetInfoHandler::load(data, size); });
    Fuzz::expectOnlyLibraryFailures([&] { Vantrel::AssetInfoHandler::loadMediaAssetDescription(data, size); });
    return 0;
}
