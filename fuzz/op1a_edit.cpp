#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/Jobs.h"

// Edits a copy of the input in place with its own essence, which the next input's fresh folder removes: the stored
// elements, their fill, the index, the metadata that is written back and the system items that name the file package
// all come from the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = Fuzz::writeInput(data, size, "input.mxf");
    Fuzz::expectOnlyLibraryFailures([&] { Fuzz::editCopyInPlace(path); });
    return 0;
}
