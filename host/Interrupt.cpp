#include "host/Interrupt.h"

#include <csignal>

namespace bmhost {

namespace {

volatile std::sig_atomic_t gInterrupted = 0;  // set by the handler, read between blocks

extern "C" void OnInterrupt(int) { gInterrupted = 1; }

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction sa{};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

bool InterruptRequested() { return gInterrupted != 0; }

}  // namespace bmhost
