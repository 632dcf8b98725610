#include "fuzz/Support/FuzzInput.h"

#include "platform/IMF/Metadata/AM/AssetMap.h"
#include "platform/IMF/Metadata/CPL/CompositionPlaylist.h"

// The documents of a package that are read from outside: a composition playlist and an asset map. The same bytes go
// to both readers, so that a seed of either kind serves.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::startLibrary();
    const std::wstring path = Fuzz::writeInput(data, size, "document.xml").wstring();
    Fuzz::expectOnlyLibraryFailures([&] { IMF::SDK::Metadata::CPL::CompositionPlaylist{path}; });
    Fuzz::expectOnlyLibraryFailures([&] { IMF::SDK::Metadata::AM::AssetMap{path}; });
    return 0;
}
