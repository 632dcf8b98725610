#pragma once

#include "Core/VantrelObjectHelper.h"
#include "Processors/ProcessorInput.h"

#include <memory>
#include <vector>

namespace Vantrel::Processors {

/// The input of an active processor, for any number of tracks. It owns neither of its listeners.
class MultiTrackPullInput : public PullInput, public VantrelObjectHelper {
public:
    /// Without a listener every refresh is refused.
    MultiTrackPullInput(std::wstring name, IInputRefreshListener* refreshListener);

    /// Appends a track that has no source yet.
    void push_back(EssenceTrackInfo_const_ptr trackInfo);

    void setListener(IPullInputListener* listener) { m_listener = listener; }
    void setRefreshListener(IInputRefreshListener* listener) { m_refreshListener = listener; }

    std::size_t trackCount() const override { return m_inputs.size(); }
    EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const override;
    void refresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr newTrackInfo) override;
    void registerInputTrackSource(std::size_t trackIndex, DataIO::ElementUnitSource_ptr source) override;
    DataIO::ElementUnitSource_ptr inputTrackSource(std::size_t trackIndex) override;

    /// Throws unless what the refresh listener made of a new description equals the track's present one.
    virtual void validateRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr candidate) const;

private:
    struct Input {
        EssenceTrackInfo_const_ptr trackInfo;
        DataIO::ElementUnitSource_ptr source;
    };

    void enforceTrack(std::size_t trackIndex) const;

    std::vector<Input> m_inputs;
    IInputRefreshListener* m_refreshListener;
    IPullInputListener* m_listener = nullptr;
};

/// A `MultiTrackPullInput` of one track. Either listener may be null.
std::unique_ptr<PullInput> makeSingleTrackPullInput(std::wstring name, EssenceTrackInfo_const_ptr trackInfo,
                                                    IInputRefreshListener* refreshListener,
                                                    IPullInputListener* listener = nullptr);

} // namespace Vantrel::Processors
