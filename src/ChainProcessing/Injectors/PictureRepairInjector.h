#pragma once

#include "ChainProcessing/Injectors/BaseSingleTrackChainInjector.h"

#include <cstddef>

namespace Vantrel::ChainProcessing {

/// Inserts processors that repair a picture bitstream without decoding it. They cost nothing and keep the format, so
/// every picture track is rated alike, whether or not it needs the repair.
class PictureRepairInjector : public BaseSingleTrackChainInjector {
public:
    bool computeTrackComplexity(const EssenceTrackInfo_const_ptr& input, EssenceTrackInfo_const_ptr& output,
                                int& complexity) const final;

protected:
    /// `refusal` is the message for being asked to repair a track that is no picture.
    PictureRepairInjector(const MediaSessionInternal& session, const wchar_t* refusal)
        : BaseSingleTrackChainInjector(session), m_refusal(refusal)
    {
    }

    /// The number of processors that the track needs; with none it is not taken.
    virtual std::size_t planRepairs(const PictureTrackInfo&) { return 1; }
    /// Called once for each of them.
    virtual Processor_ptr createRepair(const PictureTrackInfo_const_ptr& track, const UpstreamControls& controls) = 0;

private:
    bool handleTrack(const EssenceTrackInfo_const_ptr& track) final;
    bool canCreateNextProcessor() const final { return m_repairsLeft != 0; }
    Processor_ptr createNextProcessor(const EssenceTrackInfo_const_ptr& track, const UpstreamControls& controls) final;

    const wchar_t* const m_refusal;
    std::size_t m_repairsLeft = 0;
};

} // namespace Vantrel::ChainProcessing
