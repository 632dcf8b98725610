#pragma once

#include <Vantrel/ClipInfo.h>
#include <Vantrel/IVolumeInfo.h>

#include <cstddef>
#include <memory>

namespace Vantrel {

/// A volume's name and clips, collected by a scan or loaded from a stored document. Not synchronised.
class VANTREL_API VolumeInfo : public IVolumeInfo {
public:
    VolumeInfo();
    VolumeInfo(const VolumeInfo& other);
    VolumeInfo& operator=(const VolumeInfo& other);
    ~VolumeInfo() override;

    const wchar_t* volumeName() const;
    void setVolumeName(const wchar_t* name);

    std::size_t clipInfoCount() const;
    /// Valid until the list changes. Throws `IndexOutOfBounds`.
    const ClipInfo& clipInfoAt(std::size_t index) const;
    void addClipInfo(const ClipInfo& clip);
    void clearClipInfoList();

    /// The document is built once: later changes to the name or the clips do not show in it.
    void volumeInfoXML(const unsigned char*& data, std::size_t& size) const override;

    /// Takes the name of a stored document, given by path or file URL, and appends its clips.
    /// Throws `IOError` if the file is missing or not a valid document.
    void load(const wchar_t* path);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel
