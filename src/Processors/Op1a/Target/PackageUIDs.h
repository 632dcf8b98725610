#pragma once

#include "platform/MXF/Types/UMID32.h"

/// Checks of the package identifiers that a job gives for an OP1a target. Both throw `InvalidLabel`.
namespace Vantrel::Processors::Op1a {

/// It must be a basic UMID of ST 330 and, for an IMF track file, have the instance number 0.
void checkTopLevelFilePackageUID(const MXF::SDK::Types::UMID32& uid, bool isIMFTrackFile);

/// It must have the instance number 0.
void checkSonyMaterialPackageUID(const MXF::SDK::Types::UMID32& uid);

} // namespace Vantrel::Processors::Op1a
