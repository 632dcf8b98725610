#pragma once

#include "Kiv/ISerializable.h"
#include "Kiv/XML/XMLForward.h"
#include "platform/MXF/Types/UUID.h"

#include <memory>
#include <string>

namespace Vantrel::OzmFI {

/// Names a clip of the file-import plug-ins: its media file and, once known, the container handler that reads it.
/// The document form has the root "ClipReference".
class ClipReference : public Kiv::ISerializable {
public:
    /// The handler's component class; empty while it is to be detected.
    std::shared_ptr<MXF::SDK::Types::UUID> m_containerHandlerID;
    /// The handler's description, for people only.
    std::shared_ptr<std::wstring> m_containerHandlerName;
    /// A local path, never a URL.
    std::wstring m_mediaFilePath;

    /// Throws `ParseError` for a missing element and `InvalidFormat` for a media URI that is no file URL.
    void load(const xercesc::DOMElement& element);
    /// Writes the handler only when its ID is known.
    void store(Kiv::ISerializer& serializer) const override;
};

} // namespace Vantrel::OzmFI
