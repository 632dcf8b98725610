/*
 * Writes the input to a file, since the wave asset is described from a path.
 */
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/Jobs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = Fuzz::writeInput(data, size, "input.wav");
    Fuzz::expectOnlyLibraryFailures([&] { Fuzz::describe(Vantrel::AssetKind::WAVE_MEDIA_ASSET, path); });
    return 0;
}
