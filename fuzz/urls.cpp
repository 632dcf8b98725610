/*
 * Parses the input as a URL, then normalizes and prints the result.
 */
#include "fuzz/Support/FuzzInput.h"

#include "DataIO/Network/URLParsing.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Vantrel::DataIO::URLParsing;
    const std::wstring text = Fuzz::wideText(data, size);
    // Outside the guard, so that even a library failure escapes here.
    withoutCredentials(text);
    Fuzz::expectOnlyLibraryFailures([&] {
        const ParsedUrl url = parseUrl(text);
        normalizedUrl(url);
        std::wostringstream shown;
        shown << url;
    });
    return 0;
}
