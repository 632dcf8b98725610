#pragma once

#include <Vantrel/AssetKind.h>
#include <Vantrel/JobDefinition.h>

#include <filesystem>

/// Jobs as a host sets them up, over an input that a target has written.
namespace Fuzz {

/// Describes the input in plain names and in the detail that decoding needs, once repairing and once checking.
void describe(Vantrel::AssetKind kind, const std::filesystem::path& mediaFile,
              const std::filesystem::path& metaFile = {});

/// Rewraps the input to an OP1a file in the same folder.
void rewrapToOp1a(Vantrel::AssetKind kind, const std::filesystem::path& mediaFile);

/// Edits a copy of an OP1a input in place, in the same folder, with the input's own essence from its start: every
/// element fits the space of the one that it replaces, so that the edit goes on to the metadata and the system items.
void editCopyInPlace(const std::filesystem::path& mediaFile);

} // namespace Fuzz
