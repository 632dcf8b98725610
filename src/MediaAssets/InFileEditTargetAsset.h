#pragma once

#include "Core/Rates.h"
#include "Jobs/MediaSessionInternal.h"
#include "MediaAssets/IAssetEditSession.h"

#include <Vantrel/InFileEditTargetAsset.h>

#include <memory>
#include <string>

namespace Vantrel {

/// The library's in-file edit target. It owns the edit session, which the job's media session opens by becoming the
/// asset's owner and closes as it is destroyed.
class InFileEditTargetAsset final : public IInFileEditTargetAsset, public ISessionBoundAsset {
public:
    explicit InFileEditTargetAsset(const UserProductInfo& product);
    ~InFileEditTargetAsset() override;

    void setEditStartPosition(const Core::Rational& seconds) override;
    const Rational64& editStartPosition() const;

    void setMetadataOverrides(const char* document) override;
    const std::string& metadataOverrides() const;

    void setTargetPresets(const char* document) override;

    Core::UInt64 editUnitElementSize(std::size_t trackIndex, const Core::Rational& seconds) const override;

    /// Opens the file on the first call. Throws `InvalidFormat`, `OperationNotAllowed` or `InvalidStructure` for a
    /// file that cannot be edited, and tries again at the next call.
    IAssetEditSession& editSession() const;

    /// Null when not attached.
    MediaSessionInternal* owningSession() const;
    /// Opens the file at once, so that a job on a file that cannot be edited fails before its chain is built; then the
    /// asset stays without an owner.
    void setOwningSession(MediaSessionInternal* session) const;

    /// Writes the metadata back unless the edit reached its end and did, if the session is the owner. A failure of
    /// the MXF layer is only logged; the asset is detached in any case.
    void close(MediaSessionInternal& session) const override;

private:
    struct Impl;
    const std::unique_ptr<Impl> m_impl;
};

/// Opens the file that the asset names; the OP1a reader provides it.
std::unique_ptr<IAssetEditSession> openMXFInFileEditSession(const InFileEditTargetAsset& asset);

} // namespace Vantrel
