/*
 * Picks the cursor that suits a track's wrapping, and cuts pieces out of elements as packets of
 * their own.
 */
#include "platform/MXF/Reading/ElementCursor.h"

#include "platform/MXF/Reading/ClipCursor.h"
#include "platform/MXF/Reading/FrameCursor.h"

namespace MXF::SDK::MXFIO {

ElementCursor::Kind ElementCursor::kindFor(ContentStorageReader& container, const ContainerTrack& track)
{
    // Asked first, since `isFreeRunning` is meant only for tracks that are not clip-wrapped.
    if (container.isClipWrapped(track))
        return Kind::Clip;
    return container.isFreeRunning(track) ? Kind::FreeRunning : Kind::ContentPackages;
}

std::unique_ptr<ElementCursor> ElementCursor::create(ContentStorageReader& container, const ContainerTrack& track,
                                                     const Templates::Rational64& start,
                                                     const Templates::Rational32& editRate)
{
    const Kind kind = kindFor(container, track);
    if (kind == Kind::Clip)
        return std::make_unique<ClipCursor>(container, track, start, editRate);
    // Null makes one cursor serve all tracks that share the content packages.
    return std::make_unique<FrameCursor>(container, kind == Kind::FreeRunning ? &track : nullptr);
}

KLV::Packet partOf(const KLV::Packet& element, DataIO::DataSource& source, std::uint64_t start, std::uint64_t length)
{
    // Both offsets move by `start`: with the key at 100, the value at 120 and a start of 50, they
    // become 150 and 170, so no key need stand at the first.
    return {element.key(), element.berLength(), element.keyAbsoluteOffset() + start,
            KLV::Value(source, length, element.valueAbsoluteOffset() + start)};
}

} // namespace MXF::SDK::MXFIO
