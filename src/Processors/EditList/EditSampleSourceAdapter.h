#pragma once

#include "DataIO/ElementUnitSink.h"

#include <Vantrel/ISampleBasedOutputAsset.h>
#include <Vantrel/SharedPtr.h>

#include <cstddef>
#include <map>

namespace Vantrel::Processors::EditList {

/// Routes the tracks of an inner chain's push output asset: each track either into an element-unit sink of the
/// edit-list side, or into a sink that drops every unit. Used by the thread that sets up the inner chain and by the
/// reader of the track's units; it has no lock of its own, and the asset locks its own sinks.
class EditSampleSourceAdapter final {
public:
    explicit EditSampleSourceAdapter(Core::SharedPtr<ISampleBasedPushOutputAsset> asset);
    ~EditSampleSourceAdapter();
    EditSampleSourceAdapter(const EditSampleSourceAdapter&) = delete;
    EditSampleSourceAdapter& operator=(const EditSampleSourceAdapter&) = delete;

    /// Replaces an earlier sink of the track. The asset's refusals pass through, and then nothing is recorded.
    void setTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink);
    bool isTrackMapped(std::size_t trackIndex) const { return m_sinks.contains(trackIndex); }
    /// The mapped tracks, not those of the asset.
    std::size_t trackCount() const { return m_sinks.size(); }

    /// From now on the track's units are dropped; the sink that it had, if any, is closed and forgotten.
    void muteTrack(std::size_t trackIndex);

private:
    Core::SharedPtr<ISampleBasedPushOutputAsset> m_asset;
    std::map<std::size_t, DataIO::ElementUnitSink_ptr> m_sinks;
};

} // namespace Vantrel::Processors::EditList
