/*
 * Writes a composition as a CPL document. `toXML` writes the header, then the descriptors,
 * timecode and applications where there are any, and last the segments, which are written through
 * their sequences down to the resources. The ST 2067-3 schema fixes the sequence of elements, so
 * the order of the calls is part of the format. Each `open` needs its own `close`, and the helpers
 * leave the writer at the depth where they found it. Optional values that are unset produce no
 * element.
 */
#include "platform/IMF/Metadata/CPL/CompositionPlaylist.h"
#include "platform/IMF/Metadata/CPL/Vocabulary.h"
#include "platform/IMF/XML/Writer.h"
#include "platform/MXF/Types/TimeCode.h"

#include <set>

namespace IMF::SDK::Metadata::CPL {
namespace {

// A rate is two integers with a space between them, numerator first: 24000/1001 becomes "24000
// 1001".
std::wstring rationalText(const Types::Rational& rate)
{
    return std::to_wstring(rate.numerator()) + L" " + std::to_wstring(rate.denominator());
}

void writeOptionalCount(XML::Writer& writer, std::string_view name, const std::int64_t* count)
{
    // Null means unset, while a pointer to zero still writes the element, so an entry point of 0
    // is kept.
    if (count)
        writer.leaf(name, std::to_wstring(*count));
}

void writeResource(XML::Writer& writer, const BaseResource& resource)
{
    // The cast decides the form of the whole element: the type attribute at its start and the two
    // track file ids at its end must appear together. `readResource` uses the same type name to
    // choose the class again.
    const auto* trackFile = dynamic_cast<const TrackFileResource*>(&resource);
    XML::Writer::Attributes type;
    if (trackFile)
        type.emplace_back("xsi:type", L"TrackFileResourceType");
    writer.open("Resource", type);
    writer.leaf("Id", resource.id().urn());
    // A resource without its own rate gets no element here, so that the document does not state a
    // rate the object lacks.
    if (resource.editRate())
        writer.leaf("EditRate", rationalText(*resource.editRate()));
    writer.leaf("IntrinsicDuration", std::to_wstring(resource.intrinsicDuration()));
    writeOptionalCount(writer, "EntryPoint", resource.entryPoint());
    writeOptionalCount(writer, "SourceDuration", resource.sourceDuration());
    writeOptionalCount(writer, "RepeatCount", resource.repeatCount());
    if (trackFile) {
        writer.leaf("SourceEncoding", trackFile->sourceEncoding().urn());
        writer.leaf("TrackFileId", trackFile->trackFileId().urn());
    }
    writer.close();
}

void writeSequence(XML::Writer& writer, const Sequence& sequence)
{
    writer.open(sequenceElementName(sequence.sequenceType()));
    writer.leaf("Id", sequence.id().urn());
    writer.leaf("TrackId", sequence.trackId().urn());
    writer.open("ResourceList");
    for (std::size_t index = 0; index < sequence.resourceCount(); ++index)
        writeResource(writer, *sequence.resource(index));
    // Closes the resource list, then the sequence element.
    writer.close();
    writer.close();
}

void writeSegment(XML::Writer& writer, const Segment& segment)
{
    writer.open("Segment");
    writer.leaf("Id", segment.id().urn());
    writer.open("SequenceList");
    for (std::size_t index = 0; index < segment.sequenceCount(); ++index)
        writeSequence(writer, *segment.sequence(index));
    writer.close();
    writer.close();
}

/// Each descriptor once, in the order in which the resources first name them.
std::vector<const EssenceDescriptor*> essenceDescriptors(const CompositionPlaylist& cpl)
{
    // The vector keeps the order of first use and the set only answers whether a descriptor was
    // met before, since a set of pointers would sort by address and make the output order vary.
    // Resources that use A, B and A again give A, B.
    std::vector<const EssenceDescriptor*> descriptors;
    std::set<const EssenceDescriptor*> seen;
    for (std::size_t s = 0; s < cpl.segmentsCount(); ++s) {
        const auto segment = cpl.segment(s);
        for (std::size_t q = 0; q < segment->sequenceCount(); ++q) {
            const auto sequence = segment->sequence(q);
            for (std::size_t r = 0; r < sequence->resourceCount(); ++r) {
                // The plain pointers stay usable after the temporary smart pointer is gone,
                // because the composition itself holds on to its resources. A resource that is not
                // a track file resource, or has no descriptor, gives null and is skipped.
                const auto* trackFile = dynamic_cast<const TrackFileResource*>(sequence->resource(r).get());
                const EssenceDescriptor* descriptor = trackFile ? trackFile->essenceDescriptor().get() : nullptr;
                // `insert` reports true only for a pointer that is new to the set. Descriptors are
                // compared by address, not by id, so resources must share one object to share one
                // entry.
                if (descriptor && seen.insert(descriptor).second)
                    descriptors.push_back(descriptor);
            }
        }
    }
    return descriptors;
}

void writeTimecode(XML::Writer& writer, const CompositionTimecode& timecode)
{
    // Turns the stored frame count back into an address, with the same rate and drop-frame flag
    // that go into the elements beside it. At 24 without drop frame, 86400 is one hour.
    const MXF::SDK::Utils::TimeCode address(timecode.timecodeRate(), timecode.toFrameCounter(),
                                            timecode.timecodeDropFrame());
    writer.open("CompositionTimecode");
    writer.leaf("TimecodeDropFrame", timecode.timecodeDropFrame() ? L"true" : L"false");
    writer.leaf("TimecodeRate", std::to_wstring(timecode.timecodeRate()));
    writer.leaf("TimecodeStartAddress", address.toString(false));
    writer.close();
}

} // namespace

std::string CompositionPlaylist::toXML() const
{
    XML::Writer writer;
    // Declares the prefixes used further down: `cc` for the application identification and `xsi`
    // for the resource type. The unprefixed type name in `writeResource` resolves through the
    // default namespace set here.
    writer.open("CompositionPlaylist", {{"xmlns", cplNamespace},
                                        {"xmlns:cc", coreConstraintsNamespace},
                                        {"xmlns:xsi", L"http://www.w3.org/2001/XMLSchema-instance"}});
    writer.leaf("Id", id().urn());
    writer.leaf("IssueDate", m_issueDate.to_string());
    if (m_issuer)
        writer.userText("Issuer", *m_issuer);
    if (m_creator)
        writer.userText("Creator", *m_creator);
    writer.userText("ContentTitle", m_contentTitle);

    // The list is gathered before anything is opened, so that a composition without descriptors
    // gets no empty list element.
    if (const std::vector<const EssenceDescriptor*> descriptors = essenceDescriptors(*this); !descriptors.empty()) {
        writer.open("EssenceDescriptorList");
        for (const EssenceDescriptor* descriptor : descriptors) {
            writer.open("EssenceDescriptor");
            // This is the id that the SourceEncoding of a resource refers to.
            writer.leaf("Id", descriptor->id().urn());
            writer.fragment(descriptor->regXML());
            writer.close();
        }
        writer.close();
    }

    if (m_timecode)
        writeTimecode(writer, *m_timecode);
    writer.leaf("EditRate", rationalText(m_editRate));
    // A document that was read without any identification is written without the enclosing element
    // as well.
    if (!m_applications.empty()) {
        writer.open("ExtensionProperties");
        for (const std::wstring& application : m_applications)
            writer.leaf("cc:ApplicationIdentification", application);
        writer.close();
    }

    writer.open("SegmentList");
    for (const auto& segment : m_segments)
        writeSegment(writer, *segment);
    writer.close();
    writer.close();
    return writer.finish();
}

} // namespace IMF::SDK::Metadata::CPL
