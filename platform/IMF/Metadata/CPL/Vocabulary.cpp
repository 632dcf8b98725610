/*
 * Translates between the enumerators of sequences and applications and the names or URIs that
 * documents use, by linear search in two constant tables. The sequence table serves both
 * directions, so one row fixes how a type is written and how it is recognised. A failed lookup
 * depends on the direction: the two functions that turn an enumerator into text throw, while the
 * one that turns an element name into a type falls back to a catch-all value.
 */
#include "platform/IMF/Metadata/CPL/Vocabulary.h"

#include "platform/IMF/Exceptions.h"

#include <algorithm>
#include <iterator>

namespace IMF::SDK::Metadata::CPL {
namespace {

struct SequenceElement {
    SequenceType type;
    const char* qualifiedName;
    const wchar_t* localName;
};

// A row's local name must equal its written name without the prefix, or a sequence would not be
// read back as the type it was written as.
constexpr SequenceElement sequenceElements[] = {
    // type                      written as                             local name
    {MAIN_IMAGE, "cc:MainImageSequence", L"MainImageSequence"},
    {MAIN_AUDIO, "cc:MainAudioSequence", L"MainAudioSequence"},
    {SUBTITLES, "cc:SubtitlesSequence", L"SubtitlesSequence"},
    {HEARING_IMPAIRED_CAPTIONS, "cc:HearingImpairedCaptionsSequence", L"HearingImpairedCaptionsSequence"},
    {VISUALLY_IMPAIRED_TEXT, "cc:VisuallyImpairedTextSequence", L"VisuallyImpairedTextSequence"},
    {COMMENTARY, "cc:CommentarySequence", L"CommentarySequence"},
    {KARAOKE, "cc:KaraokeSequence", L"KaraokeSequence"},
    {ANCILLARY_DATA, "cc:AncillaryDataSequence", L"AncillaryDataSequence"},
    {MARKER, "MarkerSequence", L"MarkerSequence"},
};

struct Application {
    ApplicationIdentification application;
    const wchar_t* uri;
};

constexpr Application applications[] = {
    {APPLICATION_2_ST_2067_20_2016, L"http://www.smpte-ra.org/schemas/2067-20/2016"},
    {APPLICATION_2E_ST_2067_21_2016, L"http://www.smpte-ra.org/schemas/2067-21/2016"},
};

} // namespace

std::string sequenceElementName(SequenceType type)
{
    const auto found = std::find_if(std::begin(sequenceElements), std::end(sequenceElements),
                                    [&](const SequenceElement& element) { return element.type == type; });
    // OTHER_SEQUENCE has no row, so a sequence whose element was not recognised ends here and
    // cannot be written under a made-up name.
    if (found == std::end(sequenceElements))
        throw Exceptions::IMFSDKException(L"Sequences of type " + std::to_wstring(type) + L" cannot be written.");
    return found->qualifiedName;
}

SequenceType sequenceTypeOf(const std::wstring& localName)
{
    // The comparison is exact and on the name without a prefix: "MarkerSequence" gives MARKER,
    // while "cc:MainImageSequence" or "markersequence" gives OTHER_SEQUENCE.
    const auto found = std::find_if(std::begin(sequenceElements), std::end(sequenceElements),
                                    [&](const SequenceElement& element) { return element.localName == localName; });
    return found == std::end(sequenceElements) ? OTHER_SEQUENCE : found->type;
}

std::wstring applicationURI(ApplicationIdentification application)
{
    const auto found = std::find_if(std::begin(applications), std::end(applications),
                                    [&](const Application& known) { return known.application == application; });
    if (found == std::end(applications))
        throw Exceptions::IMFSDKException(L"Unknown application identification " + std::to_wstring(application) + L".");
    return found->uri;
}

} // namespace IMF::SDK::Metadata::CPL
