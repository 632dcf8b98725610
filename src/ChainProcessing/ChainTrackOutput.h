#pragma once

#include "ChainProcessing/Forward.h"

#include <list>

namespace Vantrel::ChainProcessing {

/// A track that waits in an adapter for a consumer in a later layer.
struct ChainTrackOutput {
    EssenceTrackInfo_const_ptr m_trackInfo;
    DataIO::PushPullAdapter_ptr m_pushPullAdapter;
};

using ChainTrackOutputs = std::list<ChainTrackOutput>;

} // namespace Vantrel::ChainProcessing
