#pragma once

#include "DataIO/Network/FTPPort.h"
#include "platform/MXF/DataIO/DataSource.h"

#include <memory>
#include <string>

namespace Vantrel::DataIO {

/// Opens a file on an FTP server, which is then downloaded a megabyte ahead of the reader. The source is a
/// `RandomAccessDataSource` if the server takes restart offsets. Any failure, of the connection or of a transfer
/// midway, throws `IOError`.
std::unique_ptr<MXF::SDK::DataIO::DataSource> createFTPDataSource(const std::wstring& url,
                                                                  std::uint32_t port = portOfUrl);

} // namespace Vantrel::DataIO
