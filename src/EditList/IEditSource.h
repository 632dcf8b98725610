#pragma once

#include "EditList/EditSourceID.h"
#include "Model/Forward.h"
#include "PresetsAndOverrides/Parameters.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantrel::EditList {

/// The media that a clip plays. `extract` may open files and may be slow; implementations say from which threads
/// they may be called.
class IEditSource {
public:
    virtual ~IEditSource() = default;

    /// The media as its own session delivers it.
    virtual AssetInfo_const_ptr extract() const = 0;
    virtual const EditSourceID& id() const = 0;
    /// The files that its session will read, as far as they are known without opening them.
    virtual std::vector<std::wstring> mediaFiles() const { return {}; }
};

using IEditSource_ptr = std::shared_ptr<IEditSource>;
using IEditSource_const_ptr = std::shared_ptr<const IEditSource>;

/// Metadata that the common format of a track asks a source to be read with.
class IEditSourceOverrideRule {
public:
    virtual ~IEditSourceOverrideRule() = default;

    /// The overrides for that source; empty ones when it needs none.
    virtual PresetsAndOverrides::SourceOverrides createSourceOverrides(const IEditSource& source) const = 0;
};

using IEditSourceOverrideRule_ptr = std::shared_ptr<IEditSourceOverrideRule>;
using IEditSourceOverrideRule_const_ptr = std::shared_ptr<const IEditSourceOverrideRule>;

} // namespace Vantrel::EditList
