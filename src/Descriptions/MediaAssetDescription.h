#pragma once

#include "Model/Forward.h"

#include <Vantrel/IMediaAssetDescription.h>
#include <Vantrel/QVBufferHolder.h>

namespace Vantrel {

class IJobInput;

/// The description of an asset information, which it shares and never changes.
class MediaAssetDescription final : public IMediaAssetDescription {
public:
    explicit MediaAssetDescription(AssetInfo_const_ptr assetInfo);
    MediaAssetDescription(const MediaAssetDescription&) = delete;
    MediaAssetDescription& operator=(const MediaAssetDescription&) = delete;

    /// The session from which `trackDescriptorRegXML` reads the descriptors; it must outlive the first such call.
    void setMediaSession(const IJobInput* session) { m_session = session; }

    void mediaAssetDescriptionXML(const unsigned char*& data, std::size_t& size) const override;
    IMediaAssetDescription_ptr applyTemplates(const wchar_t* pictureLabel, const wchar_t* soundLabel) const override;
    IMediaAssetDescription_ptr filterTrackTypes(int trackTypes) const override;
    std::size_t trackCount() const override;
    void trackDescriptorRegXML(std::size_t trackIndex, const unsigned char*& data, std::size_t& size) const override;

private:
    void fillRegXMLDescriptors() const;

    mutable AssetInfo_const_ptr m_assetInfo; ///< Replaced once, by a copy that carries the RegXML descriptors.
    mutable DataIO::QVBufferHolder m_document;
    const IJobInput* m_session = nullptr;
    mutable bool m_regXMLFilled = false;
};

} // namespace Vantrel
