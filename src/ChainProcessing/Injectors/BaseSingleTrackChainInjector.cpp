/*
 * Offers the unconnected tracks of each input processor to `handleTrack`, selects the first one
 * accepted, and hands the derived class a single track instead of a list.
 */
#include "ChainProcessing/Injectors/BaseSingleTrackChainInjector.h"

#include "ChainProcessing/ChainHelper.h"

namespace Vantrel::ChainProcessing {

std::list<ProcessorTrackList> BaseSingleTrackChainInjector::selectInputTracks(const ProcessorList& inputProcessors)
{
    std::list<ProcessorTrackList> selections;
    for (const Processor_ptr& processor : inputProcessors) {
        for (const auto& [index, track] : ChainHelper::unconnectedTracks(*processor)) {
            if (handleTrack(track)) {
                selections.push_back({processor, {index}});
                // The processor's remaining tracks are not offered, since `handleTrack` may
                // already have prepared for this one.
                break;
            }
        }
    }
    return selections;
}

Processor_ptr BaseSingleTrackChainInjector::createNextProcessor(const std::list<EssenceTrackInfo_const_ptr>& tracks,
                                                                const UpstreamControls& controls)
{
    return createNextProcessor(tracks.front(), controls);
}

} // namespace Vantrel::ChainProcessing
