#include "OzmFI/OzmFIMediaSession.h"

namespace Vantrel::OzmFI {

OzmFIMediaSession::OzmFIMediaSession(const JobDefinition& job) : MediaSessionInternal(job), m_container(this) {}

OzmFIMediaSession::~OzmFIMediaSession() = default;

} // namespace Vantrel::OzmFI
