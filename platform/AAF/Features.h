#pragma once

/// Process-wide switches of the media writers, which read them when they create their file. Any thread may set them.
namespace Moravel14::Zuvo::Generic::Features {

enum Feature {
    /// File names hold the whole material number of the file mob, and not eight digits of it.
    MEDIA_STORAGE_EXTENDED_NAME_ID,
    /// A finished file that cannot be moved to its folder is tried again for a few seconds.
    MEDIA_WRITER_RETRY_FINAL_FILE_MOVE,
    /// An unfinished file says that its duration is unknown even where there is an estimate.
    OPATOM_SERIALIZE_DISTINGUISHED_DURATION,
    /// RP 2027 frames that lack their parameter sets are given those of the first frame. Active by default.
    AVC_INTRA_HEADERS_ON_ALL_FRAMES,
    /// A growing file of equal-sized pictures has its index in the header. Active by default.
    EWC_CBE_INDEX_PRECEDES_ESSENCE,
};

void setFeatureActive(Feature feature, bool active);
bool isFeatureActive(Feature feature);

} // namespace Moravel14::Zuvo::Generic::Features
