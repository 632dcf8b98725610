#pragma once

#include "platform/Components/UzoPtr.h"
#include "tests/OzmFI/TestHandler/TestContainerHandler.h"

#include <string>
#include <vector>

// What the tests add to the test handler: its registration, and responses and a handler that a test scripts itself.

namespace OzmFITest {

/// Registers a handler class with the process's component factory for the object's lifetime, as a host's factory
/// would offer it.
class RegisteredHandler {
public:
    RegisteredHandler(const _uzoUID& classId, const std::wstring& name, HandlerBehaviour& behaviour);
    ~RegisteredHandler();
    RegisteredHandler(const RegisteredHandler&) = delete;
    RegisteredHandler& operator=(const RegisteredHandler&) = delete;

private:
    _uzoUID m_classId;
};

/// A sample response whose descriptions hold the pieces; each piece ends its access unit where `ends` says so.
UzoPtr<Pelk::IResponse> sampleResponse(std::uint64_t flags, _uzoRational64 start, _uzoRational64 duration,
                                       const std::vector<std::string>& pieces = {}, const std::vector<bool>& ends = {});
UzoPtr<Pelk::IResponse> fillerResponse(std::uint64_t flags, _uzoRational64 duration);

/// A handler that only keeps the requests it is given, for a test to answer.
UzoPtr<Pelk::IContainerBase> scriptedContainer();
/// The queue of the last request that the scripted container was given, and how many it was asked to cancel.
UzoPtr<Pelk::IAsyncQueue> lastRequestQueue(Pelk::IContainerBase& scripted);
int cancelledRequests(Pelk::IContainerBase& scripted);

} // namespace OzmFITest
