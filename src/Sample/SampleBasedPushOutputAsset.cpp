#include "Sample/SampleBasedPushOutputAsset.h"

#include "DataIO/Interop.h"
#include "Kiv/Assert.h"

namespace Vantrel::Sample {

void SampleBasedPushOutputAsset::setTrackSink(std::size_t trackIndex, const DataIO::IQVSink_ptr& sink)
{
    KIV_ENFORCE(sink.get() != nullptr, InvalidElement, L"Invalid null sink being set to ISampleBasedPushOutputAsset.");
    SampleBasedOutputAsset::setTrackSink(trackIndex, DataIO::adapt_sink(sink));
}

} // namespace Vantrel::Sample
