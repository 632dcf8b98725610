#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/Jobs.h"

#include <Vantrel/IMediaAssetDescription.h>
#include <Vantrel/MetadataExtractor.h>

// The same bytes as a master clip, which the file describes itself, and as a composition that a job reads.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = Fuzz::writeInput(data, size, "input.aaf");
    Fuzz::startLibrary();
    Fuzz::expectOnlyLibraryFailures([&] {
        Vantrel::MetadataExtractor extractor;
        const unsigned char* xml = nullptr;
        std::size_t xmlSize = 0;
        extractor.extractBitStreamInformation(path.wstring().c_str(), /*checkOnly=*/false)
            ->mediaAssetDescriptionXML(xml, xmlSize);
    });
    Fuzz::expectOnlyLibraryFailures(
        [&] { Fuzz::describe(Vantrel::AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET, {}, path); });
    return 0;
}
