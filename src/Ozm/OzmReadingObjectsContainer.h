#pragma once

#include "Handlers/JobInput.h"
#include "platform/Components/UzoPtr.h"
#include "platform/MXF/DataIO/DataSource.h"
#include "platform/MXF/Types/UMID32.h"
#include "platform/MXF/Types/UUID.h"

#include <Vantrel/MediaSession.h>
#include <Vantrel/Plugins/VoskStream.h>

#include <memory>
#include <string>

namespace Vantrel::Ozm {

/// What the readers of one plug-in clip share: each media file, opened once behind a read cache, and each package's
/// stream info, created once by its plug-in. Entries are made on first request and kept until the container goes.
/// For one thread at a time.
class OzmReadingObjectsContainer final : public IReadingObjectsContainer, public IOzmInput {
public:
    OzmReadingObjectsContainer();
    ~OzmReadingObjectsContainer() override;

    /// The file's bytes, for the reader of a Sample Mapper stream. Throws the file's `IOError`.
    MXF::SDK::DataIO::RandomAccessDataSource_ptr streamSource(const std::wstring& path);

    /// The streams of the package, read by the plug-in whose class is the media-container GUID. A package that was
    /// asked for before gives the same object, whatever the path. Throws `IOError` when the file cannot be opened or
    /// no plug-in gives the package.
    UzoPtr<IVoskStreamInfo> streamInfo(const std::wstring& path, const MXF::SDK::Types::UUID& mediaContainerGUID,
                                       const MXF::SDK::Types::UMID32& packageUMID);

    Seconds trackFramePreCharge(const Seconds& inPoint, const Seconds& duration, const EssenceTrackInfo_ptr& track,
                                const MXF::SDK::Types::UUID& mediaContainerGUID, std::uint32_t indexInPackage) override;

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Ozm
