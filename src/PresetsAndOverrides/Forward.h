#pragma once

#include <memory>

// The presets and overrides by name only, for headers that just pass them on.

namespace Vantrel::PresetsAndOverrides {

struct SourceOverrides;
struct TargetAudioChannelStructure;
struct TargetPresets;
struct TrackParameters;

using SourceOverrides_ptr = std::shared_ptr<SourceOverrides>;
using SourceOverrides_const_ptr = std::shared_ptr<const SourceOverrides>;
using TargetPresets_ptr = std::shared_ptr<TargetPresets>;
using TargetPresets_const_ptr = std::shared_ptr<const TargetPresets>;

} // namespace Vantrel::PresetsAndOverrides
