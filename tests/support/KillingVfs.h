#pragma once

#include <functional>
#include <string>

namespace testsupport {

// Crash tests: runs `step` in a forked child whose SQLite file writes and syncs are
// counted; the child SIGKILLs itself just before the Nth one. `prepare` runs in the
// child before counting starts (opening the store there, so no SQLite handle crosses
// the fork). Answers true when the child was killed, false when the step finished
// before the Nth write (so the caller has tried every kill point), and fails the
// test on any other ending.
bool runKilledAtWrite(int n, const std::function<void()>& prepare, const std::function<void()>& step);

// Runs runKilledAtWrite for n = 1, 2, ... until the step finishes, each child starting
// from the files `storeDir` held at the call (nothing may have them open then); after
// each kill `check(n)` inspects what was left. The unkilled run's files stay. Answers
// the number of kill points tried.
int killAtEveryWrite(const std::string& storeDir, const std::function<void()>& prepare,
                     const std::function<void()>& step, const std::function<void(int)>& check, int limit = 500);

} // namespace testsupport
