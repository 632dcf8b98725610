#pragma once

#include "DataIO/Network/FTPPort.h"
#include "platform/MXF/DataIO/DataSink.h"

#include <memory>
#include <string>

namespace Vantrel::DataIO {

/// A forward-only sink for a file on an FTP server, in a directory that exists. The upload starts with the first write
/// and is known to be complete only once `finish` has returned; a sink destroyed without it merely logs a failure.
/// Failures throw `IOError`.
std::unique_ptr<MXF::SDK::DataIO::DataSink> createFTPDataSink(const std::wstring& url, std::uint32_t port = portOfUrl);

} // namespace Vantrel::DataIO
