/*
 * Collects the paths of a job's file-based input and uses them in two ways: to keep a target from
 * writing over what the job reads, and to name the input in a failure. Paths are matched by asking
 * the file system whether two names lead to one file, once file URLs have been turned into paths.
 * The refusing functions throw on a match and return silently otherwise, so they do their work
 * only if called before the target is opened. `rethrowNamingTheInput` works on the exception being
 * handled and leaves only by throwing.
 */
#include "Jobs/InputFiles.h"

#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/DataIO/FileIO.h"
#include "Kiv/Exceptions.h"
#include "Kiv/Text.h"
#include "Utilities/QVPathUtils.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/InFileEditTargetAsset.h>
#include <Vantrel/JobDefinition.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace Vantrel {

namespace {

// The order matters, as callers take the first entry as the name of the input: with a meta file
// `a.xml` and a media file `v.mxf`, the input is called `a.xml`.
std::vector<std::wstring> filesOf(const FileBasedAsset& input)
{
    std::vector<std::wstring> files;
    // A null pointer and an empty string both count as no meta file. The null test must come
    // first, since the second one reads through the pointer.
    if (input.metaFilePath() && *input.metaFilePath())
        files.emplace_back(input.metaFilePath());
    for (std::size_t index = 0; index < input.mediaFilePathsCount(); ++index)
        files.emplace_back(input.mediaFilePath(index));
    return files;
}

/// Of the files, the one that `path` names, through whatever link; a file URL names the file at its path.
std::optional<std::wstring> fileAt(const std::vector<std::wstring>& files, const std::wstring& path)
{
    const std::wstring written = Utilities::QVPathUtils::decodeIfFileURL(path);
    for (const std::wstring& read : files) {
        // The match is returned as the asset holds it, not decoded, so that `alsoNamed` can
        // compare it with the target's path and the message can quote it.
        if (Kiv::DataIO::FileIO::equivalent(written, Utilities::QVPathUtils::decodeIfFileURL(read)))
            return read;
    }
    return std::nullopt;
}

/// A link, or a URL, names the file by another name: the file that is read is named too, before a comma.
std::wstring alsoNamed(const std::wstring& read, const std::wstring& written)
{
    // Fits between "is" and " a file": reading `/in/a.mxf` and writing `/link.mxf` gives "is
    // '/in/a.mxf', a file", while equal names give "is a file".
    return read == written ? L"" : L" '" + read + L"',";
}

} // namespace

std::wstring namedInput(const JobDefinition& job)
{
    const auto* const input = dynamic_cast<const FileBasedAsset*>(job.inputAsset());
    const std::vector<std::wstring> files = input ? filesOf(*input) : std::vector<std::wstring>();
    // The space belongs to the name, so that a message ending in "its input" followed by a colon
    // reads well with and without one.
    return files.empty() ? L"" : L" '" + files.front() + L"'";
}

std::optional<std::wstring> inputFileAt(const JobDefinition& job, const std::wstring& path)
{
    // The cast gives null for a job without an input as well as for an input that is not
    // file-based; neither can match a path.
    const auto* const input = dynamic_cast<const FileBasedAsset*>(job.inputAsset());
    return input ? fileAt(filesOf(*input), path) : std::nullopt;
}

void refuseWritingTheInput(const JobDefinition& job, const std::wstring& written)
{
    if (const std::optional<std::wstring> read = inputFileAt(job, written))
        KIV_THROW(OperationNotAllowed, L"The target '" << written << L"' is the input '" << *read
                                                       << L"': a job never writes over what it reads.");
}

void refuseWritingTheInput(const MediaSessionInternal& session, const std::wstring& written)
{
    const JobDefinition& job = session.jobDefinition();
    // The input's own files are checked first, so a path that is both gets the shorter message
    // that names it as the input itself.
    refuseWritingTheInput(job, written);
    const std::optional<std::wstring> read = fileAt(session.filesReadThroughTheInput(), written);
    if (!read)
        return;
    KIV_THROW(OperationNotAllowed, L"The target '" << written << L"' is" << alsoNamed(*read, written)
                                                   << L" a file that the job reads through its input" << namedInput(job)
                                                   << L": a job never writes over what it reads, and nothing is "
                                                      L"written.");
}

void refuseEditingWhatIsRead(const JobDefinition& job, const FileBasedAsset& read)
{
    // A job without a target, or with a target of another kind, edits nothing in place and passes.
    const auto* const edited = dynamic_cast<const IInFileEditTargetAsset*>(job.targetAsset());
    if (!edited)
        return;
    const std::vector<std::wstring> files = filesOf(read);
    for (std::size_t index = 0; index < edited->mediaFilePathsCount(); ++index) {
        const std::wstring written = edited->mediaFilePath(index);
        if (const std::optional<std::wstring> found = fileAt(files, written)) {
            KIV_THROW(OperationNotAllowed, L"The file to edit in place '"
                                               << written << L"' is" << alsoNamed(*found, written)
                                               << L" a file that the job reads through its input" << namedInput(job)
                                               << L": an edit would write over the essence that it reads, and the "
                                                  L"file is left as it is.");
        }
    }
}

namespace {

// The casts also accept classes derived from these. A new exception class for bad input data has
// to be added here, or `OfItsBytes` passes it on without the input's name.
bool isOfTheBytes(const Exceptions::BaseException& failure)
{
    return dynamic_cast<const Exceptions::MXFException*>(&failure) ||
           dynamic_cast<const Exceptions::MoravelException*>(&failure) ||
           dynamic_cast<const Exceptions::IMFException*>(&failure) ||
           dynamic_cast<const Exceptions::CodecError*>(&failure) ||
           dynamic_cast<const Exceptions::NotEnoughData*>(&failure);
}

} // namespace

void rethrowNamingTheInput(const JobDefinition& job, InputFailures which, const std::wstring& from)
{
    const auto* const input = dynamic_cast<const FileBasedAsset*>(job.inputAsset());
    std::vector<std::wstring> files = input ? filesOf(*input) : std::vector<std::wstring>();
    // `from` goes to the front so that it leads the message, and the other files stay in the list
    // so that a message naming one of them still counts as named. Without a file-based input
    // `from` is ignored.
    if (!files.empty() && !from.empty())
        files.insert(files.begin(), from);
    try {
        // Thrown again inside the `try`, so that the handlers below sort the exception by its
        // library class. The three that pass unchanged stand before `BaseException`, as handlers
        // are tried in order.
        Kiv::Exceptions::normalizeAndRethrowCurrentException();
    } catch (const Exceptions::IOError&) {
        throw;
    } catch (const Exceptions::OSError&) {
        throw;
    } catch (const Exceptions::BadAlloc&) {
        throw;
    } catch (Exceptions::BaseException& failure) {
        const std::wstring_view message = failure.message();
        if (which == InputFailures::OfItsBytes && !isOfTheBytes(failure))
            throw;
        // A file that the host gives by its URL is named by its path in what its reader says.
        const auto names = [&](const std::wstring& file) {
            // The quotes are part of the search, so a file `a.mxf` is not taken as named by a
            // message that speaks of '/in/a.mxf'.
            return message.find(L"'" + file + L"'") != std::wstring_view::npos ||
                   message.find(L"'" + Utilities::QVPathUtils::decodeIfFileURL(file) + L"'") != std::wstring_view::npos;
        };
        // An empty list counts as named, which also keeps `files.front()` below from being called
        // on it.
        const bool named = files.empty() || std::ranges::any_of(files, names);
        // The assignment takes the texts and keeps the class, and with it the error code that a host looks at. A file
        // URL is named by its path, as its reader and its description name it.
        if (!named) {
            const std::wstring lead = Utilities::QVPathUtils::decodeIfFileURL(files.front());
            failure = Exceptions::InvalidState(KIV_TEXT(L"'" << lead << L"': " << message).c_str());
        }
        // The handler caught by reference, so this passes on the same object with its new message;
        // a copy would lose the change.
        throw;
    }
}

} // namespace Vantrel
