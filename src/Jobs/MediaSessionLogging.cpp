/*
 * Writes a job to the log as an indented outline: the two assets, the cut, the media parameters
 * and then the notification channels. `logJobDefinition` hands these to one function per part,
 * which send their values through `logValue`. That picks a `textOf` overload by the value's type
 * and passes the labelled text to `logLine`. File paths and channel URLs go through
 * `withoutCredentials` first, and a new field that may hold a URL needs the same.
 */
#include "Jobs/MediaSessionLogging.h"

#include "DataIO/Network/URLParsing.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "Notifications/DaltrixWebServicesNotificationChannel.h"
#include "Notifications/NativeNotificationChannel.h"

#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/ISampleBasedOutputAsset.h>
#include <Vantrel/ISampleBasedPushInputAsset.h>
#include <Vantrel/JobDefinition.h>

namespace Vantrel {

namespace {

using DataIO::URLParsing::withoutCredentials;

// Drives the end of `logPolicy`: each row yields two lines, so four rows give eight. A kind
// without a row here is left out of the log.
constexpr struct {
    FileWritingPolicy::EssenceKind kind;
    const wchar_t* name;
} essenceKinds[] = {
    {FileWritingPolicy::MULTIPLEXED_ESSENCE, L"Multiplexed"},
    {FileWritingPolicy::VIDEO_ESSENCE, L"Video"},
    {FileWritingPolicy::AUDIO_ESSENCE, L"Audio"},
    {FileWritingPolicy::DATA_ESSENCE, L"Data"},
};

// Indents by four spaces a level, so depth 3 starts the text after 12 spaces.
void logLine(std::size_t depth, const std::wstring& content)
{
    VANTREL_LOG_INFO(std::wstring(4 * depth, L' ') << content);
}

std::wstring textOf(const std::wstring& value)
{
    return value;
}

// Being no template, this is preferred to the pointer overload below, which would show only the
// first character of the string.
std::wstring textOf(const wchar_t* value)
{
    return value ? value : L"";
}

std::wstring textOf(bool value)
{
    return value ? L"true" : L"false";
}

template <class T>
std::wstring textOf(const T& value)
{
    return KIV_TEXT(value);
}

// Null becomes an empty text, which `logValue` reports as not set. Otherwise the value pointed to
// is shown, not its address.
template <class T>
std::wstring textOf(const T* value)
{
    return value ? textOf(*value) : L"";
}

// Widens byte by byte without decoding, so no content can make it fail: a UTF-8 "é" (0xC3 0xA9)
// comes out as two characters. Going through `unsigned char` keeps bytes from 0x80 up from being
// sign-extended where `char` is signed.
std::wstring textOf(std::string_view bytes)
{
    const auto* const first = reinterpret_cast<const unsigned char*>(bytes.data());
    return std::wstring(first, first + bytes.size());
}

// Searches the table itself instead of calling `enumToWString`, which throws for a value without a
// name: an unnamed kind must not stop the logging.
std::wstring textOf(AssetKind kind)
{
    for (const auto& entry : Kiv::Basic::EnumToStringMap<AssetKind>::s_instance) {
        if (entry.value == kind)
            return entry.name;
    }
    return KIV_TEXT(kind);
}

template <class T>
void logValue(std::size_t depth, const std::wstring& label, const T& value)
{
    // An empty string and a null pointer look the same in the log. A zero or `false` has a text
    // and is therefore shown as a value.
    const std::wstring text = textOf(value);
    logLine(depth, label + L": " + (text.empty() ? L"not set." : text));
}

void logPolicy(const FileWritingPolicy& policy)
{
    logLine(2, L"File Writing Policy:");
    logValue(3, L"Flush Period", policy.flushPeriod());
    logValue(3, L"Maximum Duration", policy.maximumDuration());
    logValue(3, L"Encode Expected Duration", policy.encodeExpectedDuration());
    logValue(3, L"Optimize for Read While Write", policy.optimizeForReadWhileWrite());
    logValue(3, L"Use Direct FileIO", policy.useDirectFileIO());
    for (const auto& [kind, name] : essenceKinds) {
        logValue(3, KIV_TEXT(L"FileSystem IO Page Size (" << name << L")"), policy.fileSystemIOPageSize(kind));
        logValue(3, KIV_TEXT(L"FileSystem IO Max Pages Count (" << name << L")"),
                 policy.fileSystemIOMaxPagesCount(kind));
    }
}

void logFileBasedAsset(const FileBasedAsset& asset)
{
    logLine(2, L"Asset is of type FileBasedAsset");
    for (std::size_t index = 0; index < asset.mediaFilePathsCount(); ++index)
        logLine(2, KIV_TEXT(L"MediaFilePath[" << index << L"]: " << withoutCredentials(asset.mediaFilePath(index))));
    logValue(2, L"Metadata FilePath", withoutCredentials(textOf(asset.metaFilePath())));
    logValue(2, L"Video Template", asset.videoTemplate());
    logValue(2, L"Audio Template", asset.audioTemplate());
    logValue(2, L"AssetKind", asset.assetKind());
    // The explicit view selects the byte-wise `textOf`; a `std::string` would match the general
    // template instead.
    logValue(2, L"PresetsAndOverrides", std::string_view(asset.presetsAndOverrides()));
    if (const FileWritingPolicy* policy = asset.fileWritingPolicy())
        logPolicy(*policy);
}

void logSampleAsset(const wchar_t* type)
{
    logLine(2, KIV_TEXT(L"Asset is of type " << type));
    logLine(2, L"No extra information logged for this asset.");
}

// The first matching type wins, so a file-based asset that also had a sample interface would be
// described by its files. An asset of no listed type is only noted, whereas `logChannel` throws
// for an unknown channel.
void logAsset(const wchar_t* title, const IMediaAsset* asset)
{
    logLine(1, title);
    if (!asset)
        logLine(2, L"Asset is NULL");
    else if (const auto* fileBased = dynamic_cast<const FileBasedAsset*>(asset))
        logFileBasedAsset(*fileBased);
    else if (dynamic_cast<const ISampleBasedPushInputAsset*>(asset))
        logSampleAsset(L"ISampleBasedPushInputAsset");
    else if (dynamic_cast<const ISampleBasedPushOutputAsset*>(asset))
        logSampleAsset(L"ISampleBasedPushOutputAsset");
    else
        logLine(2, L"Asset type is not defined.");
}

void logCut(const InputMediaCut* cut)
{
    // The cut is optional: null gives this single line and no values.
    logLine(1, cut ? L"CutInfo:" : L"CutInfo: not set.");
    if (cut) {
        logValue(2, L"CutInPoint", cut->m_inPoint);
        logValue(2, L"CutDuration", cut->m_duration);
    }
}

void logMediaParameters(const MediaParameters& parameters)
{
    logLine(1, L"MediaParameters:");
    logValue(2, L"MasterMobID", parameters.masterMobID());
    logValue(2, L"PhysicalSourceMobID", parameters.physicalSourceMobID());
    logValue(2, L"TapeName", parameters.tapeName());
    logValue(2, L"PhysicalSourceMobDescriptorType", parameters.physicalSourceMobDescriptorType());
    logValue(2, L"PhysicalSourceMobTimecodeTrackStartPosition",
             parameters.physicalSourceMobTimecodeTrackStartPosition());
    logValue(2, L"HeadFrameOffset", parameters.headFrameOffset());
}

void logChannel(std::size_t index, const Notifications::INotificationChannel* channel)
{
    using namespace Notifications;
    if (const auto* service = dynamic_cast<const DaltrixWebServicesNotificationChannel*>(channel)) {
        logLine(2, KIV_TEXT(L"Registered notification Channel found [" << index
                                                                       << L"]: DaltrixWebServicesNotificationChannel"));
        logValue(3, L"Endpoint", withoutCredentials(service->endPoint()));
        logValue(3, L"DaltrixURI", withoutCredentials(service->daltrixURI()));
        logValue(3, L"NotificationInterval", service->notificationInterval());
    } else if (const auto* native = dynamic_cast<const NativeNotificationChannel*>(channel)) {
        logValue(3, L"NotificationInterval", native->notificationInterval());
    } else {
        // A null channel ends up here too, as both casts yield null for it. The text is logged
        // before the throw, so the log shows which index stopped the job's description.
        const std::wstring failure = KIV_TEXT(L"Unknown notification channel found at index " << index);
        logLine(2, failure);
        KIV_THROW(TypeNotSupported, failure);
    }
}

} // namespace

void MediaSessionLogging::logJobDefinition(const JobDefinition& job)
{
    // Spares the work of building these texts when they would not be logged.
    if (Kiv::Log::isEnabled(Kiv::Log::Level::Info)) {
        logAsset(L"Input Asset", job.inputAsset());
        logAsset(L"Target Asset", job.targetAsset());
        logCut(job.cutInfo().get());
        logMediaParameters(job.mediaParameters());
        logLine(1, L"Notification Channels:");
    }
    // Stays outside the level check because `logChannel` also does the checking of channel types.
    // Moved inside, an unsupported channel would be refused or accepted depending on the log
    // level.
    for (std::size_t index = 0; index < job.notificationChannelCount(); ++index)
        logChannel(index, job.notificationChannel(index));
}

} // namespace Vantrel
