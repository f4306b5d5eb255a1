#pragma once
// Splitting a long computation over the processor's cores: bands of rows or samples taken in
// turn by the calling thread and the idle threads of Qt's pool.

#include <functional>

namespace aberly {

// Runs work(begin, end) over [0, count) in bands of the given size, on the calling thread and
// the idle threads of the global pool; returns when every band is done. One band or less runs
// on the calling thread alone. The calling thread never waits for a helper that has not begun:
// with no helper at all (a pool that can't start one, as in a forked process) it does every
// band itself.
void inBands(int count, int band, const std::function<void(int, int)>& work);

} // namespace aberly
