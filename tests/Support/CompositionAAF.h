#pragma once

#include "platform/AAF/Authoring/Composition.h"
#include "platform/AAF/Authoring/Filelist.h"

#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

/// A source clip of a composition that plays `length` edit units of a master mob's slot from `start`.
Moravel14::Zuvo::Generic::MediaSegment playedClip(const Moravel14::Zuvo::Generic::MobID& masterMob,
                                                  Moravel14::Zuvo::Generic::SlotID slot, std::int64_t start,
                                                  std::int64_t length);

/// Saves an AAF that holds the master clips, the mobs that they lead to, and the composition, as its primary mob.
void saveCompositionAAF(const std::string& path, const std::vector<const Moravel14::Zuvo::Generic::Filelist*>& clips,
                        const Moravel14::Zuvo::Generic::Composition& composition);

/// The same with several compositions, in this order, and with one of the clips' mobs as the primary mob if given;
/// the null mob ID leaves the file without one, as some writers do.
void saveCompositionAAF(const std::string& path, const std::vector<const Moravel14::Zuvo::Generic::Filelist*>& clips,
                        const std::vector<Moravel14::Zuvo::Generic::Composition>& compositions,
                        const std::optional<Moravel14::Zuvo::Generic::MobID>& primaryMob);

} // namespace TestSupport
