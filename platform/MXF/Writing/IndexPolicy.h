#pragma once

namespace MXF::SDK::MXFIO {

/// What one place of a file, the essence's partitions or the footer, holds of the index.
enum class IndexTableGeneration {
    None = 0,
    /// Each partition indexes the essence before it that is not indexed yet. A constant-size index is written once,
    /// ahead of the essence.
    Distributed = 1,
    /// The whole index. Ahead of the essence only a constant-size one is possible; any other moves to the footer.
    Complete = 2,
};

enum class IndexTableSegmentType {
    /// Essence whose edit units differ in size is refused.
    ConstantSize = 1,
    /// One edit unit size stands for all if that is possible; otherwise each has an entry.
    Automatic = 5,
};

} // namespace MXF::SDK::MXFIO
