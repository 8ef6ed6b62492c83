// One message there and its answer back between two processes through the
// channel's shared-memory queues, the step every pixel block of a plug-in
// call pays twice. Beside it, in the same run, the same exchange over a pair
// of pipes, the kernel's own wake-up.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "IPCOpenMode.h"
#include "MessageQueue.h"

namespace {

// Times one small message sent to a forked child and its answer, first through two shared-memory
// queues and then through two pipes. In both cases the child adds one to the number and sends it
// back, until a negative number tells it to leave. The name built here contains the process id, so
// that runs at the same time do not share a queue; it is made before the fork, and the child takes
// it from the parent's objects.
std::string queueName(const char* role)
{
    return std::string("benchrt") + role + std::to_string(::getpid());
}

void QueueRoundTrip(benchmark::State& state)
{
    MessageQueue there(Create_Only, queueName("a"), 10, 768);
    MessageQueue back(Create_Only, queueName("b"), 10, 768);
    const pid_t child = ::fork();
    // The child leaves through _exit, so the queue objects it inherited are not destroyed a second
    // time.
    if (child == 0)
    {
        MessageQueue in(Open_Only, there.name());
        MessageQueue out(Open_Only, back.name());
        int32_t value = 0;
        std::size_t length = 0;
        unsigned int priority = 0;
        // A receive that times out also ends the loop, so the child does not outlive a parent that
        // stopped sending.
        while (in.timed_receive(&value, sizeof(value), length, priority, 5000) && value >= 0)
        {
            ++value;
            out.timed_send(&value, sizeof(value), 0, 5000);
        }
        ::_exit(0);
    }
    int32_t value = 0;
    std::size_t length = 0;
    unsigned int priority = 0;
    for (auto _ : state)
    {
        there.timed_send(&value, sizeof(value), 0, 5000);
        back.timed_receive(&value, sizeof(value), length, priority, 5000);
    }
    const int32_t stop = -1;
    there.timed_send(&stop, sizeof(stop), 0, 5000);
    ::waitpid(child, nullptr, 0);
}
BENCHMARK(QueueRoundTrip)->UseRealTime();

void PipeRoundTrip(benchmark::State& state)
{
    int there[2];
    int back[2];
    if (::pipe(there) != 0 || ::pipe(back) != 0)
    {
        state.SkipWithError("no pipes");
        return;
    }
    const pid_t child = ::fork();
    if (child == 0)
    {
        int32_t value = 0;
        while (::read(there[0], &value, sizeof(value)) == sizeof(value) && value >= 0)
        {
            ++value;
            if (::write(back[1], &value, sizeof(value)) != sizeof(value))
                break;
        }
        ::_exit(0);
    }
    int32_t value = 0;
    for (auto _ : state)
    {
        if (::write(there[1], &value, sizeof(value)) != sizeof(value) || ::read(back[0], &value, sizeof(value)) != sizeof(value))
            state.SkipWithError("pipe failed");
    }
    // The child holds its own copy of the write end and would not see an end of file, so it needs
    // this value to stop before waitpid can return.
    const int32_t stop = -1;
    (void)!::write(there[1], &stop, sizeof(stop));
    ::waitpid(child, nullptr, 0);
    for (int fd : {there[0], there[1], back[0], back[1]})
        ::close(fd);
}
BENCHMARK(PipeRoundTrip)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
