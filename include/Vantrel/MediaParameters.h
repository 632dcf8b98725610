#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/Types.h>

#include <memory>

namespace Vantrel {

/// Identities and names for the media that a job produces; what is not set comes from the input or is made up.
///
/// A getter gives null for a value that is not set, else a pointer that is valid until the value changes. A text is
/// unset by passing null; an empty text is a value.
class VANTREL_API MediaParameters : public Core::PublicAllocation {
public:
    enum PhysicalSourceMobDescriptorType : Core::Int32 {
        TapeDescriptor = 0,
        ImportDescriptor = 1,
    };

    MediaParameters();
    MediaParameters(const MediaParameters& other);
    MediaParameters& operator=(const MediaParameters& other);
    virtual ~MediaParameters();

    virtual bool operator==(const MediaParameters& other) const;

    /// A mob ID is a UMID in 68 characters: groups of 26, 6, 16, 12 and 4 hexadecimal digits joined by "-". Setting
    /// any other text but an empty one throws `InvalidFormat` or `InvalidCast` and keeps the old value.
    const wchar_t* masterMobID() const;
    void masterMobID(const wchar_t* id);
    const wchar_t* physicalSourceMobID() const;
    void physicalSourceMobID(const wchar_t* id);

    /// The name of the physical source.
    const wchar_t* tapeName() const;
    void tapeName(const wchar_t* name);

    const PhysicalSourceMobDescriptorType* physicalSourceMobDescriptorType() const;
    void physicalSourceMobDescriptorType(PhysicalSourceMobDescriptorType type);
    void resetPhysicalSourceMobDescriptorType();

    /// The start timecode of the physical source, as a count of frames.
    const Core::Int64* physicalSourceMobTimecodeTrackStartPosition() const;
    void physicalSourceMobTimecodeTrackStartPosition(Core::Int64 position);
    void resetPhysicalSourceMobTimecodeTrackStartPosition();

    /// The frame that an OP-Atom target extracts as the clip's head frame; 0 by default.
    Core::UInt64 headFrameOffset() const;
    void headFrameOffset(Core::UInt64 offset);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel
