#pragma once

#include "Kiv/Log.h"
#include "platform/MXF/DataIO/RecordableSliceSource.h"
#include "platform/MXF/Essence/EssenceAnalyzer.h"
#include "platform/MXF/Types/Exceptions.h"

namespace Vantrel::Processors::Op1a {

/// What a preload that finds no essence leads to.
enum class OnEmptyPreload { Keep, Retry };

/// Makes an analyser with `create(source)` and preloads it. If that throws `Exception`, a second one is made over the
/// same bytes and given to `relax`; this one is not preloaded.
template <class Exception, class Create, class Relax>
auto failoverCreateAnalyzer(MXF::SDK::DataIO::SliceSource_ptr source, Create create, Relax relax,
                            OnEmptyPreload onEmptyPreload = OnEmptyPreload::Keep)
{
    const auto recorder = std::make_shared<MXF::SDK::DataIO::RecordableSliceSource>(std::move(source));
    recorder->record();
    auto analyzer = create(MXF::SDK::DataIO::SliceSource_ptr(recorder));

    bool retries = true;
    try {
        retries = !analyzer->preload() && onEmptyPreload == OnEmptyPreload::Retry;
    } catch (const Exception& exception) {
        VANTREL_LOG_WARN(L"Exception caught while trying to preload stream. Exception message: " << exception.what());
    }
    if (retries) {
        recorder->rewind();
        analyzer = create(MXF::SDK::DataIO::SliceSource_ptr(recorder));
        relax(*analyzer);
    }
    recorder->stop();
    return analyzer;
}

/// For a `create` that sets the track's edit rate: if the bitstream contradicts it, the bitstream's is taken.
template <class Create>
auto tryCreateAnalyzerSettingEditRate(MXF::SDK::DataIO::SliceSource_ptr source, Create create,
                                      OnEmptyPreload onEmptyPreload = OnEmptyPreload::Keep)
{
    const auto withdrawEditRate = [](MXF::SDK::GenericContainer::EssenceAnalyzer& analyzer) {
        VANTREL_LOG_WARN(L"Attempting again without explicitly setting edit rate...");
        analyzer.editRate(0);
    };
    return failoverCreateAnalyzer<MXF::SDK::Exceptions::EditRateMismatch>(std::move(source), create, withdrawEditRate,
                                                                          onEmptyPreload);
}

} // namespace Vantrel::Processors::Op1a
