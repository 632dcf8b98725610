#pragma once

#include "Model/Forward.h"

#include <memory>

namespace Moravel14::Zuvo::Generic {
class Filelist;
}

namespace Vantrel {
class FileWritingPolicy;
}

namespace Vantrel::AAF {

class IAAFDescriptorCreator;

/// Turns the description of an asset into the master clip that an AAF is written from: the master mob with one media
/// track for each essence track, the file mob of each, and the physical source mob they stem from.
///
/// Tracks of each kind are numbered from 0 in the asset's order, a sound track taking one number for each channel, so
/// that a caller finds the media track of its n-th track of a kind by counting channels. A creator builds one filelist
/// and is used by one thread.
class FilelistCreator {
public:
    FilelistCreator();
    ~FilelistCreator();
    FilelistCreator(const FilelistCreator&) = delete;
    FilelistCreator& operator=(const FilelistCreator&) = delete;

    /// Not owned; it must outlive `createFilelist`. Null, the default, builds a finished snapshot.
    void setFileWritingPolicy(const FileWritingPolicy* policy);
    /// A clip that was edited while it was captured has come to its end.
    void setEWCFinished(bool finished);
    /// The durations of the tracks are known and are written as they are.
    void setSnapshotMode(bool snapshotMode);

    /// `ewcMaxDuration` receives the longest a growing clip may become, in edit units of the asset, and is left alone
    /// unless the policy writes for readers that follow the file. With `keepFileMobIDs` each file mob takes the
    /// track's package UID; otherwise it gets a new one.
    std::unique_ptr<Moravel14::Zuvo::Generic::Filelist> createFilelist(const IAAFDescriptorCreator& descriptorCreator,
                                                                       const AssetInfo& assetInfo,
                                                                       long long& ewcMaxDuration, bool keepFileMobIDs);

private:
    struct Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::AAF
