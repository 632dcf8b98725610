#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/SharedPtr.h>

#include <cstddef>

namespace Vantrel {

class IMediaAssetDescription;
using IMediaAssetDescription_ptr = Core::SharedPtr<IMediaAssetDescription>;

/// The full technical parameters of media, as host and library exchange them.
/// Bytes that it hands out are UTF-8 without a terminator and live as long as the description. They are made on the
/// first request, which must not overlap another call.
class VANTREL_API IMediaAssetDescription : public Core::PublicAllocation {
public:
    /// The bits of the argument of `filterTrackTypes`.
    enum TrackTypes : int {
        PICTURE_TRACKS = 1, ///< Includes the tracks that carry picture and sound together.
        SOUND_TRACKS = 2,
        DATA_TRACKS = 4,
    };

    virtual ~IMediaAssetDescription() = default;

    /// The document (MediaAssetDescription.xsd).
    virtual void mediaAssetDescriptionXML(const unsigned char*& data, std::size_t& size) const = 0;

    /// What this media would be after encoding it as the labels say. A null or empty label leaves its tracks as they
    /// are; one that cannot be interpreted throws `InvalidLabel`.
    virtual IMediaAssetDescription_ptr applyTemplates(const wchar_t* pictureLabel, const wchar_t* soundLabel) const = 0;

    /// A description of the selected kinds of track only; an empty pointer if there are none.
    virtual IMediaAssetDescription_ptr filterTrackTypes(int trackTypes) const = 0;

    virtual std::size_t trackCount() const = 0;

    /// A track's essence descriptor as RegXML (ST 2001-1); null and 0 if it has none. Throws `IndexOutOfBounds`.
    virtual void trackDescriptorRegXML(std::size_t trackIndex, const unsigned char*& data, std::size_t& size) const = 0;
};

} // namespace Vantrel
