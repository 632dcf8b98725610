#include "Sample/SampleBasedPushOutputAsset.h"

#include "DataIO/Interop.h"
#include "Kiv/Assert.h"

namespace Vantrel::Sample {

void SampleBasedPushOutputAsset::setTrackSink(std::size_t trackIndex, const DataIO::IQVSink_ptr& sink)
{
    if (sink.get() == nullptr)
        KIV_THROW(InvalidElement, L"Invalid null sink being set to ISampleBasedPushOutputAsset. Track "
                                      << trackIndex << L" was given no sink: give it one that takes its units.");
    SampleBasedOutputAsset::setTrackSink(trackIndex, DataIO::adapt_sink(sink));
}

} // namespace Vantrel::Sample
