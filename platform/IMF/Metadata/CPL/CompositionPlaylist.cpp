/*
 * Builds a composition from its XML document and gives indexed access to the parts. Reading runs
 * from the top down: the constructor reads the segments, each segment its sequences and each
 * sequence its resources, and every read function returns a finished object for its parent to
 * store. Elements are looked up by name. Optional ones that are absent mostly stay unset instead
 * of taking a default, so that a caller can tell a missing value from a given one. Values that
 * would not fit the types are refused on the element that holds them.
 */
#include "platform/IMF/Metadata/CPL/CompositionPlaylist.h"

#include "platform/IMF/Exceptions.h"
#include "platform/IMF/Metadata/CPL/Vocabulary.h"
#include "platform/IMF/Metadata/Items.h"
#include "platform/IMF/XML/Reader.h"
#include "platform/MXF/Types/TimeCode.h"

#include <cwchar>
#include <cwctype>

namespace IMF::SDK::Metadata::CPL {
namespace {

using Core::IMFSDKPtr;
using XML::Element;

// Keeps an absent element apart from one that holds zero: no EntryPoint gives an empty optional,
// an EntryPoint of 0 gives 0.
std::optional<std::int64_t> optionalCount(const Element& element, const wchar_t* name)
{
    const std::optional<Element> child = element.child(name);
    return child ? std::optional(child->nonNegativeInteger()) : std::nullopt;
}

/// The local part of an xsi:type value.
std::wstring typeName(const Element& resource)
{
    // The prefix is whatever the document binds to the namespace, so it is cut off:
    // "cpl:TrackFileResourceType" and "TrackFileResourceType" both give the latter. A resource
    // without the attribute is expected to give empty text, which `readResource` handles.
    const std::wstring type = resource.attribute(L"type");
    const std::size_t colon = type.find(L':');
    return colon == std::wstring::npos ? type : type.substr(colon + 1);
}

IMFSDKPtr<BaseResource> readResource(const Element& element)
{
    const Types::UUID id = element.required(L"Id").uuid();
    const std::int64_t duration = element.required(L"IntrinsicDuration").nonNegativeInteger();
    const std::wstring type = typeName(element);
    // A resource that states no type is still taken as a track file resource if it has a
    // TrackFileId. One that states another type is read as a plain resource, even with that
    // element present.
    const bool isTrackFile = type == L"TrackFileResourceType" || (type.empty() && element.child(L"TrackFileId"));

    IMFSDKPtr<BaseResource> resource;
    if (isTrackFile) {
        const std::optional<Element> encoding = element.child(L"SourceEncoding");
        // A resource without SourceEncoding gets a default-constructed id in its place.
        resource = Core::makeIMFSDKPtr<TrackFileResource>(element.required(L"TrackFileId").uuid(),
                                                          encoding ? encoding->uuid() : Types::UUID(), duration, id);
    } else {
        resource = Core::makeIMFSDKPtr<BaseResource>(duration, id);
    }
    if (const std::optional<Element> rate = element.child(L"EditRate"))
        resource->setEditRate(rate->rational());
    resource->setEntryPoint(optionalCount(element, L"EntryPoint"));
    resource->setSourceDuration(optionalCount(element, L"SourceDuration"));
    const std::optional<std::int64_t> repeat = optionalCount(element, L"RepeatCount");
    // The count is already known not to be negative, so zero is the one value left to refuse. The
    // element is fetched again only to report the failure on it, and must exist because a count
    // was read from it.
    if (repeat && *repeat == 0)
        element.required(L"RepeatCount").fail(L"is not above zero");
    resource->setRepeatCount(repeat);
    return resource;
}

IMFSDKPtr<Sequence> readSequence(const Element& element)
{
    auto sequence = Core::makeIMFSDKPtr<Sequence>(sequenceTypeOf(element.localName()),
                                                  element.required(L"TrackId").uuid(), element.required(L"Id").uuid());
    for (const Element& resource : element.required(L"ResourceList").children(L"Resource"))
        sequence->appendResource(readResource(resource));
    return sequence;
}

IMFSDKPtr<Segment> readSegment(const Element& element)
{
    auto segment = Core::makeIMFSDKPtr<Segment>(element.required(L"Id").uuid());
    // Takes the children whatever their names, because the element name itself tells the kind of
    // sequence; `readSequence` passes it to `sequenceTypeOf`. Filtering by name here would drop
    // the kinds that are not listed.
    for (const Element& sequence : element.required(L"SequenceList").children())
        segment->appendSequence(readSequence(sequence));
    return segment;
}

IMFSDKPtr<CompositionTimecode> readTimecode(const Element& element)
{
    const bool dropFrame = element.required(L"TimecodeDropFrame").boolean();
    const Element rateElement = element.required(L"TimecodeRate");
    const std::int64_t rate = rateElement.integer();
    // The upper bound keeps the later casts to `std::uint8_t` from wrapping: 280 would otherwise
    // become 24.
    if (rate <= 0 || rate > 255)
        rateElement.fail(L"holds a rate outside 1 to 255");

    const Element address = element.required(L"TimecodeStartAddress");
    MXF::SDK::Utils::TimeCode::Fields fields;
    wchar_t separators[3] = {};
    const std::wstring text = address.text();
    // ST 2067-3 gives each field two digits. Read as numbers, a sign or a space would pass: "-1:00:00:00" started
    // the composition an hour before zero.
    const auto twoDigits = [&](std::size_t at) { return std::iswdigit(text[at]) && std::iswdigit(text[at + 1]); };
    // The length is tested first, so the digit tests, which reach index 10, stay inside the text.
    // The fields start at 0, 3, 6 and 9, as in "01:00:00:00".
    const bool digits = text.size() == 11 && twoDigits(0) && twoDigits(3) && twoDigits(6) && twoDigits(9);
    const int read = std::swscanf(text.c_str(), L"%2d%lc%2d%lc%2d%lc%2d", &fields.hours, &separators[0],
                                  &fields.minutes, &separators[1], &fields.seconds, &separators[2], &fields.frames);
    // Seven conversions are four fields and three separators. The separators are read but not
    // compared, so "01:00:00;00" passes too, and TimecodeDropFrame alone decides how frames are
    // counted. Frames run from zero, so at a rate of 24 the last valid address in a second ends in
    // 23.
    if (!digits || read != 7 || fields.hours > 23 || fields.minutes > 59 || fields.seconds > 59 ||
        fields.frames >= rate)
        address.fail(L"does not hold a timecode of hours, minutes, seconds and frames");

    // Stored as a frame count, not as fields: "01:00:00:00" at 24 without drop frame is 3600 times
    // 24, or 86400. `writeTimecode` turns the count back into an address.
    const auto timecode =
        MXF::SDK::Utils::TimeCode::fromFields(static_cast<std::uint8_t>(rate), fields, dropFrame).toFrameCounter();
    return Core::makeIMFSDKPtr<CompositionTimecode>(dropFrame, static_cast<std::uint8_t>(rate), timecode);
}

} // namespace

IMFSDKPtr<const BaseResource> Sequence::resource(std::size_t index) const
{
    return itemAt(m_resources, index, L"resource");
}

void Sequence::appendResource(IMFSDKPtr<BaseResource> resource)
{
    appendItem(m_resources, std::move(resource), L"resource");
}

IMFSDKPtr<const Sequence> Segment::sequence(std::size_t index) const
{
    return itemAt(m_sequences, index, L"sequence");
}

void Segment::appendSequence(IMFSDKPtr<Sequence> sequence)
{
    appendItem(m_sequences, std::move(sequence), L"sequence");
}

CompositionPlaylist::CompositionPlaylist(const Types::DateTime& issueDate, const Types::UserText& contentTitle,
                                         const Types::Rational& editRate, ApplicationIdentification application)
    : m_issueDate(issueDate), m_contentTitle(contentTitle),
      m_editRate(editRate), m_applications{applicationURI(application)}
{
    // Refuses the rate at construction, because this class has no setter that could correct it
    // later.
    if (editRate.numerator() <= 0 || editRate.denominator() <= 0)
        throw Exceptions::IMFSDKException(L"The edit rate of a composition must be above zero, not " +
                                          std::to_wstring(editRate.numerator()) + L"/" +
                                          std::to_wstring(editRate.denominator()) + L".");
}

// The id and the title start as placeholders and are replaced from the document below. Any failure
// leaves through the constructor, so a caller never holds a composition that was read in part.
CompositionPlaylist::CompositionPlaylist(const std::wstring& path)
    : IdentifiableIMFObject(Types::UUID()), m_contentTitle(L"")
{
    const XML::Document document(path, L"CompositionPlaylist");
    const Element root = document.root();
    setId(root.required(L"Id").uuid());
    m_issueDate = Types::DateTime::fromString(root.required(L"IssueDate").text());
    m_contentTitle = root.required(L"ContentTitle").userText();
    m_editRate = root.required(L"EditRate").rational();
    if (const std::optional<Element> issuer = root.child(L"Issuer"))
        m_issuer = issuer->userText();
    if (const std::optional<Element> creator = root.child(L"Creator"))
        m_creator = creator->userText();
    // Without the element the pointer stays null, which is how `compositionTimecode` reports that
    // there is none.
    if (const std::optional<Element> timecode = root.child(L"CompositionTimecode"))
        m_timecode = readTimecode(*timecode);
    if (const std::optional<Element> extensions = root.child(L"ExtensionProperties")) {
        // There may be several identifications. Their text is kept as it stands and not matched to
        // the enumeration, so a document that names an unlisted application can still be read.
        for (const Element& application : extensions->children(L"ApplicationIdentification"))
            m_applications.push_back(application.text());
    }
    for (const Element& segment : root.required(L"SegmentList").children(L"Segment"))
        m_segments.push_back(readSegment(segment));
}

IMFSDKPtr<const Segment> CompositionPlaylist::segment(std::size_t index) const
{
    return itemAt(m_segments, index, L"segment");
}

void CompositionPlaylist::appendSegment(IMFSDKPtr<Segment> segment)
{
    appendItem(m_segments, std::move(segment), L"segment");
}

} // namespace IMF::SDK::Metadata::CPL
