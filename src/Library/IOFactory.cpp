#include <Vantrel/IOFactory.h>

#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"
#include "Library/IOFactoryInternal.h"
#include "Library/LibraryInstance.h"
#include "Sample/SampleBasedInputAsset.h"

#include <sstream>

namespace Vantrel {
namespace {

// Without the start-up, a job fails much later and for reasons that do not point here (no transform is registered).
void requireInitializedLibrary()
{
    if (!libraryIsInitialized())
        KIV_THROW(OperationNotAllowed,
                  L"The library is not initialized: call Vantrel::initialize before creating media "
                  L"sessions and chain "
                  L"managers.");
}

/// A fraction of no denominator is no time: 0/0 would be taken as the start, and 1/0 fail deep in the chain's set-up.
void requireATime(const Core::Rational& time, const wchar_t* what)
{
    if (time.denominator() != 0)
        return;
    KIV_THROW(InvalidValue, L"The cut's " << what << L' ' << time.numerator() << L"/0 s has a denominator of 0, "
                                          << L"which is no time: give its in point and its duration as fractions of "
                                             L"seconds whose denominators are not 0.");
}

/// A cut of no duration would make targets of no essence, which readers refuse, or fail as the chain is built.
void requireACutThatSelectsSomething(const JobDefinition& job)
{
    const InputMediaCut_ptr cut = job.cutInfo();
    if (!cut)
        return;
    requireATime(cut->m_inPoint, L"in point");
    requireATime(cut->m_duration, L"duration");
    if (cut->m_duration.numerator() != 0)
        return;
    KIV_THROW(InvalidValue, L"The cut from " << cut->m_inPoint.numerator() << L'/' << cut->m_inPoint.denominator()
                                             << L" s has a duration of 0, so it selects nothing: give it a positive "
                                                L"duration, or a negative one to run to the end of the input.");
}

/// Host samples go to the target as the host gives them, with nothing to place them on the input's timeline: a cut
/// that would keep less than all of them would be left unapplied while the job completes.
void requireNoCutOfHostSamples(const JobDefinition& job)
{
    const InputMediaCut_ptr cut = job.cutInfo();
    if (!cut || !dynamic_cast<const Sample::SampleBasedInputAsset*>(job.inputAsset()))
        return;
    const bool keepsAll = cut->m_inPoint.numerator() == 0 && cut->m_duration.numerator() < 0;
    if (keepsAll)
        return;
    std::wostringstream length;
    if (cut->m_duration.numerator() < 0)
        length << L"to the end";
    else
        length << L"for " << cut->m_duration.numerator() << L'/' << cut->m_duration.denominator() << L" s";
    KIV_THROW(InvalidValue, L"The cut from " << cut->m_inPoint.numerator() << L'/' << cut->m_inPoint.denominator()
                                             << L" s " << length.str()
                                             << L" cannot be applied to host samples pushed into the job, which reach "
                                                L"the target as they are given: push only the units that the target "
                                                L"should hold, and give no cut.");
}

} // namespace

IOFactory& IOFactory::getInstance()
{
    static IOFactory s_ioFactory;
    return s_ioFactory;
}

MediaSession_ptr IOFactory::createMediaSession(const JobDefinition& job)
try {
    requireInitializedLibrary();
    requireACutThatSelectsSomething(job);
    requireNoCutOfHostSamples(job);
    return IOFactoryInternal::getInstance().createMediaSession(job);
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

ChainManager_ptr IOFactory::createChainManager(const MediaSession& session, const wchar_t* name)
try {
    requireInitializedLibrary();
    return IOFactoryInternal::getInstance().createChainManager(IOFactoryInternal::internalSession(session), name);
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

PlayerChainManager_ptr IOFactory::createPlayerChainManager(MediaSession& session, const wchar_t* name)
try {
    requireInitializedLibrary();
    return IOFactoryInternal::getInstance().createPlayerChainManager(IOFactoryInternal::internalSession(session), name);
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

} // namespace Vantrel
