// The parts of a RunParts call are handed out one at a time under one
// lock, to the calling thread and to any helper that is free; a part is
// taken only by a thread that runs it at once, so a caller that waits
// waits only for parts that are running, and a part that calls RunParts
// can always finish that call on its own thread.
#include "common/run_parts.h"

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tw {

namespace {

struct Job {
    void (*run)(void*, int);
    void* arg;
    int parts;
    int next;      // the next part to hand out
    int finished;  // parts that have returned
};

struct Helpers {
    std::mutex lock;
    std::condition_variable work;  // a job was posted, or the helpers end
    std::condition_variable done;  // a part of some job returned
    std::vector<Job*> jobs;        // posted jobs with parts still to hand out
    std::vector<std::thread> threads;
    int started = 0;  // helpers that have run the start hook
    bool ending = false;
};

std::atomic<Helpers*> gHelpers{nullptr};

// Under the lock: the next part of the job posted last that has one, or
// -1. A part that runs RunParts posts its job after the one it belongs to,
// so the newest job is the deepest, the one nearest the end of the work
// around it (in a merge of many lists, a large list's last steps while the
// other lists' parts wait).
int TakePart(Helpers* helpers, Job** job) {
    while (!helpers->jobs.empty()) {
        Job* last = helpers->jobs.back();
        if (last->next < last->parts) {
            *job = last;
            return last->next++;
        }
        helpers->jobs.pop_back();
    }
    return -1;
}

void Help(Helpers* helpers, int (*atStart)()) {
    const int usable = atStart == nullptr || atStart();
    std::unique_lock<std::mutex> hold(helpers->lock);
    helpers->started++;
    helpers->done.notify_all();
    if (!usable) return;
    for (;;) {
        Job* job = nullptr;
        int part = TakePart(helpers, &job);
        if (part < 0) {
            if (helpers->ending) return;
            helpers->work.wait(hold);
            continue;
        }
        hold.unlock();
        job->run(job->arg, part);
        hold.lock();
        if (++job->finished == job->parts) helpers->done.notify_all();
    }
}

// Without helpers: a thread per part but the first.
void RunOnOwnThreads(int parts, void (*run)(void*, int), void* arg) {
    std::vector<std::thread> threads;
    for (int p = 1; p < parts; p++) {
        try {
            threads.emplace_back(run, arg, p);
        } catch (const std::system_error&) {
            run(arg, p);
        }
    }
    run(arg, 0);
    for (std::thread& thread : threads) thread.join();
}

// The stack a new thread gets: the library's default, which follows
// RLIMIT_STACK.
size_t DefaultStackSize() {
    constexpr size_t kUsualStack = size_t{8} * 1024 * 1024;
    pthread_attr_t attr;
    size_t size = 0;
    if (pthread_attr_init(&attr) != 0) return kUsualStack;
    if (pthread_attr_getstacksize(&attr, &size) != 0 || size == 0) size = kUsualStack;
    pthread_attr_destroy(&attr);
    return size;
}

}  // namespace

int ThreadsWithinAddressSpace(int threads) {
    struct rlimit limit;
    if (threads <= 1 || getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return threads;
    const uint64_t perThread = 2 * (static_cast<uint64_t>(DefaultStackSize()) + kArenaHeap);
    const uint64_t room = static_cast<uint64_t>(limit.rlim_cur) / 2 / perThread;
    if (room < 1) return 1;
    return room < static_cast<uint64_t>(threads) ? static_cast<int>(room) : threads;
}

PartHelpers::PartHelpers(int threads, int (*atStart)()) {
    auto* helpers = new Helpers;
    for (int i = 0; i < threads; i++) {
        try {
            helpers->threads.emplace_back(Help, helpers, atStart);
        } catch (const std::system_error&) {
            break;  // the parts run on the threads there are
        }
    }
    {
        std::unique_lock<std::mutex> hold(helpers->lock);
        int count = static_cast<int>(helpers->threads.size());
        helpers->done.wait(hold, [helpers, count] { return helpers->started == count; });
    }
    gHelpers.store(helpers, std::memory_order_release);
}

PartHelpers::~PartHelpers() {
    Helpers* helpers = gHelpers.exchange(nullptr, std::memory_order_acq_rel);
    {
        std::lock_guard<std::mutex> hold(helpers->lock);
        helpers->ending = true;
    }
    helpers->work.notify_all();
    for (std::thread& thread : helpers->threads) thread.join();
    delete helpers;
}

void RunPartsOf(int parts, void (*run)(void*, int), void* arg) {
    if (parts <= 1) {
        if (parts == 1) run(arg, 0);
        return;
    }
    Helpers* helpers = gHelpers.load(std::memory_order_acquire);
    if (helpers == nullptr || helpers->threads.empty()) {
        RunOnOwnThreads(parts, run, arg);
        return;
    }
    Job job = {run, arg, parts, 1, 0};
    {
        std::lock_guard<std::mutex> hold(helpers->lock);
        helpers->jobs.push_back(&job);
    }
    helpers->work.notify_all();
    int part = 0;
    std::unique_lock<std::mutex> hold(helpers->lock);
    for (;;) {
        hold.unlock();
        run(arg, part);
        hold.lock();
        job.finished++;
        if (job.next >= parts) break;
        part = job.next++;
    }
    // Every part is handed out: the job leaves the queue (if a helper has
    // not already taken it off) and this thread waits for the running ones.
    auto posted = std::find(helpers->jobs.begin(), helpers->jobs.end(), &job);
    if (posted != helpers->jobs.end()) helpers->jobs.erase(posted);
    helpers->done.wait(hold, [&job] { return job.finished == job.parts; });
}

}  // namespace tw
