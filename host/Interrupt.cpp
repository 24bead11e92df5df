#include "host/Interrupt.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace bmhost {

namespace {

// Signals whose default action ends the process, the real-time ones aside.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,
                                  SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGALRM, SIGTERM, SIGSTKFLT,
                                  SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSYS};

// Signals the kernel also raises for a fault of the thread itself.
bool IsFaultSignal(int sig) {
  return sig == SIGILL || sig == SIGTRAP || sig == SIGABRT || sig == SIGBUS || sig == SIGFPE || sig == SIGSEGV ||
         sig == SIGSYS;
}

volatile std::sig_atomic_t gSignal = 0;       // the first signal that asked to stop
volatile std::sig_atomic_t gWatchedFd = -1;   // reads of it end on an interrupt, or -1
int gAtEnd = -1;                              // reads at its end at once: a pipe with no writer
struct sigaction gBefore[NSIG];               // the fault signals' actions before ours

void EndReads(int fd) {
  if (fd >= 0 && gAtEnd >= 0) dup2(gAtEnd, fd);
}

extern "C" void OnSignal(int sig, siginfo_t* info, void*) {
  const int savedErrno = errno;
  if (IsFaultSignal(sig) && info != nullptr && info->si_code > 0) {
    // A real fault of this thread, not a request sent to the process: the
    // action that was there before takes it when the instruction runs again.
    sigaction(sig, &gBefore[sig], nullptr);
  } else {
    if (gSignal == 0) gSignal = sig;
    EndReads(gWatchedFd);
  }
  errno = savedErrno;
}

void Catch(int sig) {
  struct sigaction before{};
  if (sigaction(sig, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) return;
  struct sigaction sa{};
  sa.sa_sigaction = OnSignal;
  sa.sa_flags = SA_SIGINFO;  // no SA_RESTART: a waiting call returns EINTR
  sigfillset(&sa.sa_mask);
  if (sigaction(sig, &sa, &before) == 0 && IsFaultSignal(sig)) gBefore[sig] = before;
}

}  // namespace

void InstallInterruptHandlers() {
  int ends[2];
  if (gAtEnd < 0 && pipe2(ends, O_CLOEXEC) == 0) {
    close(ends[1]);
    gAtEnd = ends[0];
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  for (int sig : kEndingSignals) Catch(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Catch(sig);
}

bool InterruptRequested() { return gSignal != 0; }

int InterruptExitStatus() { return 128 + (gSignal != 0 ? gSignal : SIGINT); }

ReadsEndOnInterrupt::ReadsEndOnInterrupt(int fd) {
  gWatchedFd = fd;
  if (gSignal != 0) EndReads(fd);
}

ReadsEndOnInterrupt::~ReadsEndOnInterrupt() { gWatchedFd = -1; }

}  // namespace bmhost
