#ifndef BESTTIME_H
#define BESTTIME_H

#include <QElapsedTimer>

#include <algorithm>
#include <functional>

// Best of five batches of at least 50 ms (and three runs) each, in
// microseconds per run: the least disturbed batch on a shared machine.
// prepare runs before each run, outside the time.
inline double bestMicroseconds(const std::function<void()> &run,
                               const std::function<void()> &prepare = [] {})
{
    double best = 0;
    for (int batch = 0; batch < 5; ++batch) {
        qint64 spent = 0;
        int runs = 0;
        while (spent < 50 * 1000 * 1000 || runs < 3) {
            prepare();
            QElapsedTimer timer;
            timer.start();
            run();
            spent += timer.nsecsElapsed();
            ++runs;
        }
        const double perRun = spent / 1000.0 / runs;
        best = batch == 0 ? perRun : std::min(best, perRun);
    }
    return best;
}

#endif // BESTTIME_H
