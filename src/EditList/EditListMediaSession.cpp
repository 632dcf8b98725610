#include "EditList/EditListMediaSession.h"

namespace Vantrel::EditList {

EditListMediaSession::EditListMediaSession(const JobDefinition& job) : MediaSessionInternal(job)
{
    m_locatorMapParser.parse(jobDefinition());
}

} // namespace Vantrel::EditList
