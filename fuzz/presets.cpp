#include "fuzz/Support/FuzzInput.h"

#include "PresetsAndOverrides/DocumentParser.h"

#include <string>

// A presets-and-overrides document, which a host passes as text, read as target presets and as source overrides.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::startLibrary();
    const std::string text(Fuzz::bytes(data, size));
    using Vantrel::PresetsAndOverrides::DocumentParser;
    Fuzz::expectOnlyLibraryFailures([&] { DocumentParser::loadPresetsFromBuffer(text.c_str()); });
    Fuzz::expectOnlyLibraryFailures([&] { DocumentParser::loadOverridesFromBuffer(text.c_str()); });
    return 0;
}
