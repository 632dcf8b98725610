#pragma once

#include "platform/Components/Component.h"

#include <Vantrel/Plugins/VoskStream.h>

#include <memory>
#include <string>

namespace Vantrel::Ozm {

/// The file access that the library hands to a stream plug-in: one media file, read by the plug-in from any of its
/// threads. Each read is one seek and one read under a lock.
///
/// The creator opens it and then passes it on; once someone else holds a reference it cannot be reopened. Its
/// operations report failures by their result and a warning, never by an exception.
class COzmReadFileAccess : public Jovix::Uzo::Implements<IVoskReadFileAccess> {
public:
    COzmReadFileAccess();
    ~COzmReadFileAccess() override;

    /// False for an empty path or once the component is shared. Throws the file's `IOError` when it cannot be opened.
    bool Open(const std::wstring& path);
    bool Close();

    const wchar_t* GetFilename() const override;
    bool GetSize(std::uint64_t* size) const override;
    bool Read(std::uint64_t offset, void* buffer, std::uint64_t count) const override;

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Ozm
