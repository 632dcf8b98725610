#pragma once

// The objects that read an OP1a file by name only, and short names for the MXF layer's namespaces.

namespace MXF::SDK::Metadata {
class PartitionMetadata;
}

namespace MXF::SDK::Metadata::Structural {
class EssenceContainerData;
class FileDescriptor;
class GenericPackage;
class MaterialPackage;
class Preface;
class RGBAEssenceDescriptor;
class SourceClip;
class SourcePackage;
class TimecodeComponent;
class TimelineTrack;
class Track;
} // namespace MXF::SDK::Metadata::Structural

namespace MXF::SDK::MXFIO {
class ContentStorageReader;
class ElementReader;
class EssenceReader;
class Reader2;
} // namespace MXF::SDK::MXFIO

namespace Vantrel::DataIO {
class MXFGrowingSourceStatus;
}

namespace Vantrel::Op1a {

namespace MXFIO = MXF::SDK::MXFIO;
namespace Structural = MXF::SDK::Metadata::Structural;
using MXF::SDK::Metadata::PartitionMetadata;

class EssenceContainerIndexer;
class MXFContainerHelper;
class Op1aReadingObjectsContainer;

} // namespace Vantrel::Op1a
