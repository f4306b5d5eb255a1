#include "ParallelBands.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace aberly {

namespace {

// What the calling thread and its helpers share. A helper may start late, after every band is
// done and the caller has returned (or never, in a process forked from one whose pool had
// threads): it then finds no band left and touches nothing but this, which it keeps alive.
struct Bands {
    const std::function<void(int, int)>* work = nullptr;
    int count = 0;
    int band = 0;
    std::atomic<int> next{0};
    int done = 0; // under mutex
    std::mutex mutex;
    std::condition_variable allDone;

    void run() {
        for (;;) {
            const int begin = next.fetch_add(band);
            if (begin >= count)
                return;
            const int end = std::min(count, begin + band);
            (*work)(begin, end);
            const std::lock_guard<std::mutex> lock(mutex);
            done += end - begin;
            if (done == count)
                allDone.notify_all();
        }
    }
};

} // namespace

void inBands(int count, int band, const std::function<void(int, int)>& work) {
    if (count <= 0)
        return;
    auto bands = std::make_shared<Bands>();
    bands->work = &work;
    bands->count = count;
    bands->band = std::max(band, 1);
    if (count > band) {
        QThreadPool* pool = QThreadPool::globalInstance();
        const int helpers = std::min(pool->maxThreadCount(), QThread::idealThreadCount()) - 1;
        for (int h = 0; h < helpers; ++h)
            pool->tryStart([bands] { bands->run(); });
    }
    bands->run();
    // Every band is taken; wait for those still being worked on by a helper.
    std::unique_lock<std::mutex> lock(bands->mutex);
    bands->allDone.wait(lock, [&] { return bands->done == count; });
}

} // namespace aberly
