#pragma once

#include "Model/Forward.h"

#include <memory>
#include <utility>
#include <vector>

namespace Vantrel {

/// Source tracks, and the target tracks that are made from them. Copies share the descriptions.
/// A mapping that is left without a target, or with null ones only, keeps its sources out of the target.
template <typename T>
struct TrackMapping {
    template <typename Track>
    struct Group {
        std::vector<std::shared_ptr<Track>> m_tracks;
    };

    TrackMapping(std::shared_ptr<const T> source, std::shared_ptr<T> target)
        : m_sourceGroup{{std::move(source)}}, m_targetGroup{{std::move(target)}}
    {
    }

    Group<const T> m_sourceGroup;
    Group<T> m_targetGroup;
};

using PictureTrackMapping = TrackMapping<PictureTrackInfo>;
using SoundTrackMapping = TrackMapping<SoundTrackInfo>;
using DataTrackMapping = TrackMapping<DataTrackInfo>;

using PictureTrackMappings = std::vector<PictureTrackMapping>;
using SoundTrackMappings = std::vector<SoundTrackMapping>;
using DataTrackMappings = std::vector<DataTrackMapping>;

} // namespace Vantrel
