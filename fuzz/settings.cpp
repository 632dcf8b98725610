#include "fuzz/Support/FuzzInput.h"

#include <Vantrel/KivInitializer.h>

// A host's settings document, applied over the defaults.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::startLibrary();
    Fuzz::expectOnlyLibraryFailures(
        [&] { Vantrel::Utilities::KivInitializer::getInstance().initializeSettings(data, size); });
    return 0;
}
