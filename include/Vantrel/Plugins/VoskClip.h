#pragma once

#include <Vantrel/AAFFile.h>
#include <Vantrel/Plugins/VoskStream.h>

#include <cstdint>

// The classes that a host registers for its media-access plug-ins, and what they give. docs/plugins.md tells how.

/// One clip that a plug-in understands.
class VANTREL_API IVoskClip : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3E6A1C52-7B0D-4F28-9A61-0C5D2E8B4F20");

    /// The clip as AAF: a master mob, a physical source mob with a timecode, and a file mob per package whose
    /// descriptor has a locator of the media file and, as media-container GUID, the class ID of the stream handler
    /// that reads it.
    virtual UzoResult GetAAF(IAAFFile** file) = 0;

protected:
    ~IVoskClip() = default;
};

/// A folder of clips that a plug-in understands.
class VANTREL_API IVoskVolume : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3E6A1C52-7B0D-4F28-9A61-0C5D2E8B4F21");

    /// Zero-terminated, valid while the volume is held; null or empty when the volume has no name.
    virtual const wchar_t* GetVolumeName() = 0;
    virtual std::uint32_t GetClipCount() = 0;
    /// Fails for a clip that the plug-in cannot open.
    virtual UzoResult GetClip(std::uint32_t index, IVoskClip** clip) = 0;

protected:
    ~IVoskVolume() = default;
};

/// A class of the component type `UzoCompType_VoskStreamHandler`: reads the media files of one kind. Its class ID is
/// the media-container GUID of the clips that it describes.
class VANTREL_API IVoskStreamHandler : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3E6A1C52-7B0D-4F28-9A61-0C5D2E8B4F22");

    /// Fails, quickly, for a file that the handler does not take.
    virtual UzoResult OpenClip(const wchar_t* path, IVoskClip** clip) = 0;

    /// The streams of the package with that mob ID (in AAF's stored byte order), read through `file`, which the
    /// library has opened on the package's media file.
    virtual UzoResult CreateStreamInfo(const AAFMobID& mobID, IVoskReadFileAccess* file, IVoskStreamInfo** info) = 0;

protected:
    ~IVoskStreamHandler() = default;
};

/// A class of the component type `UzoCompType_VoskVolumeHandler`: lists the clips of a folder.
class VANTREL_API IVoskVolumeHandler : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("3E6A1C52-7B0D-4F28-9A61-0C5D2E8B4F23");

    /// Fails, quickly, for a folder that the handler does not take.
    virtual UzoResult OpenVolume(const wchar_t* path, IVoskVolume** volume) = 0;

protected:
    ~IVoskVolumeHandler() = default;
};
