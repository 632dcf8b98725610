/*
 * Ends transforms on threads of their own, turns exceptions into text, pads copies of units and
 * divides threads among lanes. An instance handed to `endInBackground` waits in a mutex-guarded
 * list until its thread has destroyed it; a later call or the final wait joins that thread.
 * Destruction and joins happen outside the mutex, because an ending thread needs it to take its
 * transform and to report that it is done.
 */
#include "platform/Codecs/Engine/Transform.h"

#include "platform/MXF/Types/WideTextException.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <pthread.h>

namespace codecs {
namespace {

/// The instances that `endInBackground` is ending, each on a thread that is joined once it has ended it, by the next
/// call or by the wait.
class EndingInstances {
public:
    static EndingInstances& instance()
    {
        static EndingInstances ending;
        return ending;
    }

    ~EndingInstances() { waitForAll(); }

    void end(std::unique_ptr<Transform> transform)
    {
        std::vector<std::thread> ended;
        {
            const std::lock_guard lock(m_mutex);
            takeEnded(ended);
            Ending& ending = m_ending.emplace_back(std::move(transform));
            try {
                // The new thread blocks on the mutex held here until `thread` is assigned. Its
                // reference stays valid because list nodes do not move when others are added or
                // erased, or when the list is swapped.
                ending.thread = std::thread([this, &ending] { endOnThisThread(ending); });
            } catch (const std::system_error&) {
                // Without a thread the instance is taken back, to be destroyed below once the
                // mutex is free.
                transform = std::move(ending.transform);
                m_ending.pop_back();
            }
        }
        transform.reset();
        for (std::thread& thread : ended)
            thread.join();
    }

    void waitForAll()
    {
        std::list<Ending> all;
        {
            const std::lock_guard lock(m_mutex);
            // Joining under the mutex would deadlock with threads that have yet to set `done`.
            all.swap(m_ending);
        }
        for (Ending& ending : all)
            ending.thread.join();
    }

private:
    struct Ending {
        explicit Ending(std::unique_ptr<Transform> instance) : transform(std::move(instance)) {}

        std::unique_ptr<Transform> transform;
        std::thread thread;
        bool done = false;
    };

    void endOnThisThread(Ending& ending)
    {
        pthread_setname_np(pthread_self(), "vt-codec-end");
        std::unique_ptr<Transform> transform;
        {
            const std::lock_guard lock(m_mutex);
            transform = std::move(ending.transform);
        }
        transform.reset();
        const std::lock_guard lock(m_mutex);
        ending.done = true;
    }

    void takeEnded(std::vector<std::thread>& ended)
    {
        for (auto it = m_ending.begin(); it != m_ending.end();) {
            if (it->done) {
                ended.push_back(std::move(it->thread));
                it = m_ending.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex m_mutex;
    std::list<Ending> m_ending;
};

} // namespace

void endInBackground(std::unique_ptr<Transform> transform)
{
    if (transform)
        EndingInstances::instance().end(std::move(transform));
}

void waitForInstancesEnding()
{
    EndingInstances::instance().waitForAll();
}

std::string currentExceptionText()
{
    try {
        // Rethrows to sort the exception by type; outside a handler this would terminate the
        // process.
        throw;
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (const MXF::SDK::Templates::WideTextException& failure) {
        std::string text;
        for (const wchar_t c : std::wstring_view(failure.what()))
            text += c < 0x80 ? static_cast<char>(c) : '?';
        return text;
    } catch (...) {
        return "A buffer of the caller failed.";
    }
}

MutableBytes UnitOutput::allocateCopy(Bytes unit, std::size_t size)
{
    if (unit.size() > size)
        throw CodecError("A coded frame has " + std::to_string(unit.size()) + " bytes, more than the " +
                         std::to_string(size) + " that its format allows.");
    const MutableBytes copy = allocate(size);
    std::fill(std::copy(unit.begin(), unit.end(), copy.begin()), copy.end(), 0);
    return copy;
}

LaneLayout laneLayout(const TransformPlan& plan, unsigned threads)
{
    const auto instanceThreads = [&plan](unsigned perLane) {
        return perLane * std::max(plan.instanceThreadsPerLaneThread, 1u) +
               (perLane > 1 ? plan.extraInstanceThreads : 0);
    };
    // Dependent units must stay on one instance, which gets all the threads.
    if (!plan.independentUnits)
        return {1, threads, instanceThreads(threads)};
    unsigned offered = std::max(threads, 1u);
    if (plan.mostThreads != 0)
        offered = std::min(offered, plan.mostThreads);
    // At least 1, so the division below is defined. With 10 threads offered and 4 per instance,
    // (10 + 3) / 4 gives 3 lanes of 4; two instance threads per lane thread and one extra make 9
    // for each instance.
    const unsigned perLane = std::clamp(plan.threadsPerInstance, 1u, offered);
    return {(offered + perLane - 1) / perLane, perLane, instanceThreads(perLane)};
}

} // namespace codecs
