#pragma once

#include "platform/IMF/Core/IMFSDKPtr.h"
#include "platform/IMF/Metadata/IMFObject.h"

#include <optional>
#include <string>

namespace IMF::SDK::Metadata::CPL {

/// The essence descriptor of a track file (ST 2067-3 EssenceDescriptorList): the file's descriptor and its
/// sub-descriptors in RegXML, one complete element that declares its own namespaces. Its id is what resources
/// name as their SourceEncoding.
class EssenceDescriptor final : public IdentifiableIMFObject {
public:
    EssenceDescriptor(const Types::UUID& id, std::string regXML)
        : IdentifiableIMFObject(id), m_regXML(std::move(regXML))
    {
    }

    /// UTF-8, without prologue.
    const std::string& regXML() const { return m_regXML; }

private:
    std::string m_regXML;
};

/// A stretch of a virtual track. Durations count edit units of the resource's edit rate, which is the
/// composition's when the resource gives none.
class BaseResource : public IdentifiableIMFObject {
public:
    explicit BaseResource(std::int64_t intrinsicDuration, const Types::UUID& id = Types::UUID::createUnique())
        : IdentifiableIMFObject(id), m_intrinsicDuration(intrinsicDuration)
    {
    }

    std::int64_t intrinsicDuration() const { return m_intrinsicDuration; }

    /// Each is null when the resource gives none.
    const Types::Rational* editRate() const { return m_editRate ? &*m_editRate : nullptr; }
    const std::int64_t* entryPoint() const { return m_entryPoint ? &*m_entryPoint : nullptr; }
    const std::int64_t* sourceDuration() const { return m_sourceDuration ? &*m_sourceDuration : nullptr; }
    const std::int64_t* repeatCount() const { return m_repeatCount ? &*m_repeatCount : nullptr; }

    void setEditRate(std::optional<Types::Rational> editRate) { m_editRate = editRate; }
    void setEntryPoint(std::optional<std::int64_t> entryPoint) { m_entryPoint = entryPoint; }
    void setSourceDuration(std::optional<std::int64_t> sourceDuration) { m_sourceDuration = sourceDuration; }
    void setRepeatCount(std::optional<std::int64_t> repeatCount) { m_repeatCount = repeatCount; }

private:
    std::int64_t m_intrinsicDuration;
    std::optional<Types::Rational> m_editRate;
    std::optional<std::int64_t> m_entryPoint;
    std::optional<std::int64_t> m_sourceDuration;
    std::optional<std::int64_t> m_repeatCount;
};

/// A resource that plays a track file, which the asset maps find by its id.
class TrackFileResource final : public BaseResource {
public:
    TrackFileResource(const Types::UUID& trackFileId, const Types::UUID& sourceEncoding, std::int64_t intrinsicDuration,
                      const Types::UUID& id = Types::UUID::createUnique())
        : BaseResource(intrinsicDuration, id), m_trackFileId(trackFileId), m_sourceEncoding(sourceEncoding)
    {
    }

    const Types::UUID& trackFileId() const { return m_trackFileId; }
    const Types::UUID& sourceEncoding() const { return m_sourceEncoding; }

    /// Null for a resource read from a document; a registered track file has its descriptor.
    const Core::IMFSDKPtr<const EssenceDescriptor>& essenceDescriptor() const { return m_essenceDescriptor; }
    void setEssenceDescriptor(Core::IMFSDKPtr<const EssenceDescriptor> descriptor)
    {
        m_essenceDescriptor = std::move(descriptor);
    }

    /// Where the packager found the file; empty for a resource read from a document.
    const std::wstring& filePath() const { return m_filePath; }
    void setFilePath(std::wstring path) { m_filePath = std::move(path); }

private:
    Types::UUID m_trackFileId;
    Types::UUID m_sourceEncoding;
    Core::IMFSDKPtr<const EssenceDescriptor> m_essenceDescriptor;
    std::wstring m_filePath;
};

} // namespace IMF::SDK::Metadata::CPL
