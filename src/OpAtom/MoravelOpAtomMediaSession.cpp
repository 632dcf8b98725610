/*
 * Builds the session's container from the base's jobDefinition(), after the base is constructed.
 */
#include "OpAtom/MoravelOpAtomMediaSession.h"

namespace Vantrel::OpAtom {

MoravelOpAtomMediaSession::MoravelOpAtomMediaSession(const JobDefinition& job)
    : MediaSessionInternal(job), m_container(jobDefinition())
{
}

} // namespace Vantrel::OpAtom
