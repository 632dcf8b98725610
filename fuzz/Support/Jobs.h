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

} // namespace Fuzz
