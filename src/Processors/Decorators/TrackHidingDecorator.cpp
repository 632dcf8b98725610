/*
 * Presents a source with part of its tracks hidden, by translating the track index of a call
 * before passing it on. The derived class supplies the mapping and the visible count; the nested
 * output and the asset information both use them, so the two views agree on the numbering. Neither
 * is cached, so a change of the selection shows at the next call.
 */
#include "Processors/Decorators/TrackHidingDecorator.h"

#include "Kiv/Assert.h"
#include "Model/AssetInfo.h"

namespace Vantrel::Processors::Decorators {

class TrackHidingDecorator::Output final : public PushOutputDecorator {
public:
    Output(std::wstring name, TrackHidingDecorator& owner)
        : PushOutputDecorator(std::move(name), owner.decoratedProcessor()), m_owner(owner)
    {
    }

    std::size_t trackCount() const override { return m_owner.visibleTrackCount(); }

    EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const override
    {
        return originalPushOutput().trackInfo(m_owner.originalTrackIndex(trackIndex));
    }

    void registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink) override
    {
        // Tested here as well because a derived mapping may hand an index through unchecked, as
        // the track selector does while nothing is selected.
        m_owner.enforceVisibleTrack(trackIndex);
        originalPushOutput().registerOutputTrackSink(m_owner.originalTrackIndex(trackIndex), std::move(sink));
    }

    DataIO::ElementUnitSink_ptr outputTrackSink(std::size_t trackIndex) override
    {
        m_owner.enforceVisibleTrack(trackIndex);
        return originalPushOutput().outputTrackSink(m_owner.originalTrackIndex(trackIndex));
    }

private:
    const TrackHidingDecorator& m_owner;
};

// The output receives this object before the derived part exists, so its constructor may store the
// reference but must not ask for the count or the mapping, which are pure virtual here.
TrackHidingDecorator::TrackHidingDecorator(const SourcePushProcessor_ptr& decorated, std::wstring_view outputNameSuffix)
    : ProcessorDecorator(decorated),
      m_pushOutput(std::make_unique<Output>(suffixedName(*decorated, outputNameSuffix), *this))
{
}

AssetInfo_const_ptr TrackHidingDecorator::outputAssetInfo() const
{
    const AssetInfo_const_ptr original = decoratedProcessor().outputAssetInfo();
    const AssetInfo_ptr visible = original->clone();
    // Only the copy's list is emptied. It is refilled with the original's own track pointers, so a
    // visible track is the same object as the source's, not a clone.
    visible->m_tracks.clear();
    for (std::size_t trackIndex = 0; trackIndex < visibleTrackCount(); ++trackIndex) {
        const std::size_t index = originalTrackIndex(trackIndex);
        // The count comes from the push output and the list from the asset information. Where the
        // list is shorter, this throws instead of reading past its end.
        KIV_ENFORCE(index < original->m_tracks.size(), IndexOutOfBounds,
                    L"The asset information of '" << objectName() << L"' lacks output track " << index << L".");
        visible->m_tracks.push_back(original->m_tracks[index]);
    }
    return visible;
}

std::vector<EssenceTrackInfo_const_ptr> TrackHidingDecorator::outputCapabilities(std::size_t trackIndex) const
{
    return decoratedProcessor().outputCapabilities(originalTrackIndex(trackIndex));
}

void TrackHidingDecorator::defineOutput(std::size_t trackIndex, EssenceTrackInfo_const_ptr preferredTrackInfo)
{
    decoratedProcessor().defineOutput(originalTrackIndex(trackIndex), std::move(preferredTrackInfo));
}

void TrackHidingDecorator::enforceVisibleTrack(std::size_t trackIndex) const
{
    KIV_ENFORCE(trackIndex < visibleTrackCount(), IndexOutOfBounds, L"Invalid trackIndex passed.");
}

} // namespace Vantrel::Processors::Decorators
