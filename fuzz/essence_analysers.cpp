#include "fuzz/Support/FuzzInput.h"

#include "platform/MXF/DataIO/BufferSliceSource.h"
#include "platform/MXF/Essence/AVC/AVCEssenceAnalyzer.h"
#include "platform/MXF/Essence/Data/S436MAnalyzers.h"
#include "platform/MXF/Essence/Picture/DVEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/JPEG2000EssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/MPEG2VideoEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/ProResEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/QvxUncompressedEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/VC3EssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/AACEssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/AES3EssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/ESAudioEssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/WaveEssenceAnalyzer.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"

#include <functional>

using namespace MXF::SDK;
using namespace MXF::SDK::GenericContainer;
using DataIO::SliceSource_ptr;

namespace {

using Maker = std::function<EssenceAnalyzer_ptr(SliceSource_ptr)>;

const Templates::Rational32 pal{25, 1};

template <class Analyzer, class... Arguments>
Maker make(Arguments... arguments)
{
    return [=](SliceSource_ptr source) { return std::make_shared<Analyzer>(source, arguments...); };
}

// The first byte of an input chooses the analyser; scripts/fuzz prefixes each seed stream with its number.
const std::vector<Maker> analysers = {
    make<MPEG::MPEG2Video::MPEG2VideoEssenceAnalyzer>(),
    make<MPEG::MPEG2Video::MPEG2VideoEssenceAnalyzer>(true),
    make<DV::DVEssenceAnalyzer>(),
    make<JPEG2000::JPEG2000EssenceAnalyzer>(pal, JPEG2000::JPEG2000EssenceAnalyzer::WrappingScheme::ProgressiveFrame,
                                            JPEG2000::JPEG2000EssenceAnalyzer::ColorSpace::YCbCr),
    make<MPEG::AVC::AVCEssenceAnalyzer>(),
    make<VC3::VC3EssenceAnalyzer>(pal),
    make<ProRes::ProResEssenceAnalyzer>(10u),
    make<QvxUncompressed::QvxUncompressedEssenceAnalyzer>(pal),
    make<Wave::WaveEssenceAnalyzer>(),
    make<AES3::AES3EssenceAnalyzer>(AES3::AES3EssenceAnalyzer::S356MConstraints::Rate50),
    make<MPEG::ESAudio::ESAudioEssenceAnalyzer>(),
    make<MPEG::AAC::AACEssenceAnalyzer>(),
    make<S436M::ANCPacketsAnalyzer>(pal),
    make<S436M::VBIDataAnalyzer>(pal),
};

// Bounds the work of one input, whose units may be a byte each.
constexpr int unitLimit = 2000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Maker& make = analysers[data[0] % analysers.size()];
    auto source = std::make_shared<DataIO::BufferSliceSource>();
    source->write(DataIO::Slice::copyOf({data + 1, size - 1}));
    source->close();

    Fuzz::expectOnlyLibraryFailures([&] {
        const EssenceAnalyzer_ptr analyzer = make(source);
        if (!analyzer->preload())
            return;
        Metadata::PartitionMetadata metadata;
        analyzer->setMetadata(metadata, nullptr, 2, 1);
        EditUnit unit;
        for (int count = 0; count < unitLimit && analyzer->nextEditUnit(unit); ++count)
            analyzer->updateDescriptor();
        analyzer->finalize();
        analyzer->updateDescriptor();
    });
    return 0;
}
