#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/Jobs.h"

// Rewraps to a file beside the input, which the next input's fresh folder removes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = Fuzz::writeInput(data, size, "input.mxf");
    Fuzz::expectOnlyLibraryFailures([&] { Fuzz::rewrapToOp1a(Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, path); });
    return 0;
}
