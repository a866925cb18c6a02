#pragma once

namespace engine {

// SIGTERM and SIGINT end the frame loop at the next frame in either mode, so the
// caller's shutdown (store flush and close) runs as after a normal quit. Install after
// the platform is open: it replaces SDL's own handlers, which a headless loop never reads.
void installStopSignals();
// The signal that stopped the run, or 0.
int stopSignal();

} // namespace engine
