#include "OzmFI/OzmFIRequest.h"

namespace Vantrel::OzmFI {

UzoPtr<Pelk::IRequest> OzmFIRequest::create(UzoPtr<Pelk::IAsyncQueue> outputQueue, UzoPtr<IUzoUnknown> debugInfo,
                                            std::uint64_t dueTime, Pelk::PriorityClass priority)
{
    auto request = Jovix::Uzo::makeComponent<OzmFIRequest>();
    request->init(std::move(outputQueue), std::move(debugInfo), dueTime, priority);
    return request;
}

void OzmFIRequest::init(UzoPtr<Pelk::IAsyncQueue> outputQueue, UzoPtr<IUzoUnknown> debugInfo, std::uint64_t dueTime,
                        Pelk::PriorityClass priority)
{
    initRequest(std::move(outputQueue), std::move(debugInfo), dueTime, priority);
}

std::int32_t OzmFIRequest::liveObjects()
{
    return Jovix::Uzo::CPUzo<OzmFIRequest>::liveObjects();
}

UzoPtr<Pelk::ISampleRequest> OzmFISampleRequest::create(UzoPtr<Pelk::IAsyncQueue> outputQueue,
                                                        UzoPtr<IUzoUnknown> debugInfo, std::uint64_t dueTime,
                                                        Pelk::PriorityClass priority, std::uint32_t trackNumber,
                                                        _uzoRational64 startOffset, _uzoRational64 duration,
                                                        std::uint64_t flags)
{
    auto request = Jovix::Uzo::makeComponent<OzmFISampleRequest>();
    request->init(std::move(outputQueue), std::move(debugInfo), dueTime, priority, trackNumber, startOffset, duration,
                  flags);
    return request;
}

void OzmFISampleRequest::init(UzoPtr<Pelk::IAsyncQueue> outputQueue, UzoPtr<IUzoUnknown> debugInfo,
                              std::uint64_t dueTime, Pelk::PriorityClass priority, std::uint32_t trackNumber,
                              _uzoRational64 startOffset, _uzoRational64 duration, std::uint64_t flags)
{
    initRequest(std::move(outputQueue), std::move(debugInfo), dueTime, priority);
    m_trackNumber = trackNumber;
    m_startOffset = startOffset;
    m_duration = duration;
    m_flags = flags;
}

std::int32_t OzmFISampleRequest::liveObjects()
{
    return Jovix::Uzo::CPUzo<OzmFISampleRequest>::liveObjects();
}

} // namespace Vantrel::OzmFI
