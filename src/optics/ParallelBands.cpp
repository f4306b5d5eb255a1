#include "ParallelBands.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

namespace aberly {

void inBands(int count, int band, const std::function<void(int, int)>& work) {
    std::atomic<int> next{0};
    const auto loop = [&] {
        for (;;) {
            const int begin = next.fetch_add(band);
            if (begin >= count)
                return;
            work(begin, std::min(count, begin + band));
        }
    };
    QSemaphore finished;
    int started = 0;
    if (count > band) {
        QThreadPool* pool = QThreadPool::globalInstance();
        const int helpers = std::min(pool->maxThreadCount(), QThread::idealThreadCount()) - 1;
        for (int h = 0; h < helpers; ++h) {
            if (pool->tryStart([&] {
                    loop();
                    finished.release();
                }))
                ++started;
        }
    }
    loop();
    finished.acquire(started);
}

} // namespace aberly
