#pragma once

#include "EditList/IEditSource.h"

#include <memory>
#include <vector>

namespace Vantrel::EditList {

class EditListMediaSession;

/// The source of the clips of one master clip of a composition, as its own session will deliver it: its media files
/// found (through the composition's locator map where that names them), the source registered with the session
/// manager together with the overrides that the mezzanine asks for, and OP-Atom media described again from its files.
///
/// The first `extract` computes that under the source's own lock, which it holds while it takes the session manager's;
/// later calls return the same object. A failed computation is tried again by the next call. Any thread may call it.
class EditClipSource final : public IEditSource {
public:
    /// Computes nothing yet. The session must outlive the source.
    EditClipSource(const EditListMediaSession& session, IEditSource_const_ptr innerSource,
                   std::vector<IEditSourceOverrideRule_ptr> overrideRules);
    ~EditClipSource() override;

    /// Throws `InvalidElement` for OP-Atom media without any media file, and `InvalidFormat` for media that is
    /// neither an OP-Atom nor a plug-in linked master clip.
    AssetInfo_const_ptr extract() const override;
    /// That of the inner source.
    const EditSourceID& id() const override;
    /// Those that its tracks name, or that the locator map names for them, before any is opened.
    std::vector<std::wstring> mediaFiles() const override;

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::EditList
