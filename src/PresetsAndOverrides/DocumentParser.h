#pragma once

#include "Kiv/DataIO/BufferHolder.h"
#include "PresetsAndOverrides/Forward.h"

namespace Vantrel {
class FileBasedAsset;
class JobDefinition;
} // namespace Vantrel

namespace Vantrel::PresetsAndOverrides {

/// Reads and validates the XML form of presets and overrides, and keeps those of a job. One thread at a time.
class DocumentParser {
public:
    /// Reads the overrides of the input asset, then the presets of the target asset. The document of a side whose
    /// asset is not file-based stays as it was.
    void parse(const JobDefinition& job);

    /// Null when there are none.
    TargetPresets_const_ptr targetPresets() const { return m_targetPresets; }
    SourceOverrides_const_ptr sourceOverrides() const { return m_sourceOverrides; }

    /// From UTF-8 text; null for a null or empty one.
    static TargetPresets_ptr loadPresetsFromBuffer(const char* text);
    static SourceOverrides_ptr loadOverridesFromBuffer(const char* text);

    /// Those that a host gave with the asset, read in the same way; a refusal names the asset's file, since the
    /// document has none of its own and a host gives one to each side of a job.
    static TargetPresets_ptr presetsOf(const FileBasedAsset& target);
    static SourceOverrides_ptr overridesOf(const FileBasedAsset& input);
    /// The overrides of the metadata of a file that a job edits in place, which that file's asset holds apart.
    static SourceOverrides_ptr metadataOverridesOf(const FileBasedAsset& edited, const char* document);

private:
    TargetPresets_const_ptr m_targetPresets;
    SourceOverrides_const_ptr m_sourceOverrides;
};

/// A validated UTF-8 document, without a terminating zero.
Kiv::DataIO::BufferHolder serializeToXML(const SourceOverrides& overrides);

} // namespace Vantrel::PresetsAndOverrides
