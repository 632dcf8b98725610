#pragma once

#include "Model/Forward.h"
#include "Op1a/Forward.h"

namespace Vantrel {
class JobDefinition;
}

namespace Vantrel::Op1a::Extraction {

struct Options {
    bool check;          ///< Descriptors that can be tolerated but are wrong are failures.
    bool waitForInPoint; ///< Of the job's cut, in a file that is still growing.
};

/// Describes the job's input by its header metadata. The only essence that it reads is the first picture of an AVC
/// track; only a growing file makes it wait.
AssetInfo_ptr runSequence(const JobDefinition& job, Op1aReadingObjectsContainer& container, const Options& options);

} // namespace Vantrel::Op1a::Extraction
