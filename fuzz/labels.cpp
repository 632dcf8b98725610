#include "fuzz/Support/FuzzInput.h"

#include <Vantrel/EncodingFormatInterpreter.h>

// An encoding label, split and joined and turned into the track that an encoder would make.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::startLibrary();
    using Vantrel::ChainProcessing::EncodingFormatInterpreter;
    const std::wstring label = Fuzz::wideText(data, size);
    Fuzz::expectOnlyLibraryFailures([&] {
        const auto [base, extension] = EncodingFormatInterpreter::parseLabel(label);
        EncodingFormatInterpreter::labelContainsExtension(label.c_str());
        EncodingFormatInterpreter::labelBase(label.c_str());
        EncodingFormatInterpreter::constructLabel(base, extension);
    });
    Fuzz::expectOnlyLibraryFailures([&] { EncodingFormatInterpreter::computeTargetPictureTrackInfo(label.c_str()); });
    return 0;
}
