// The process-wide side of the terminal machine: the signal handlers, what
// they report to the machine, and the restore that must also work from
// inside a handler (a fatal signal, exit()).
#pragma once
#include <csignal>
#include <string_view>
#include <termios.h>

namespace qm::term {

// Set by the handlers; the machine reads and clears them.
extern volatile sig_atomic_t gStopSignal;  // SIGHUP, SIGTERM, SIGINT, SIGQUIT
extern volatile sig_atomic_t gWinch;
extern volatile sig_atomic_t gTstp;
extern volatile sig_atomic_t gCont;
extern volatile sig_atomic_t gTaken;  // the terminal is in our modes
// A handler writes a byte to gWakeWrite, so a poll on gWakeRead wakes.
extern int gWakeRead, gWakeWrite;
extern bool gMachineOpen;  // one terminal machine per process

// The terminal RestoreRaw puts back: its descriptors and the settings found.
void SetRestoreTarget(int ttyIn, int ttyOut, const termios& saved);
// The bytes RestoreRaw writes before the settings go back (modes undone).
void SetLeaveSequence(std::string_view bytes);
// The probe went out and its answers are not read yet: a restore before they
// are waits for them, up to the monotonic deadline in ms, and drops them, so
// that they do not reach the shell. Cleared when the machine reads them.
void SetProbePending(bool pending, long long deadlineMs = 0);
// Once the terminal is taken: drops a pending probe's answers, writes the
// leave sequence and restores the settings. Async-signal-safe (only poll(),
// read(), write(), clock_gettime() and tcsetattr()).
void RestoreRaw();

void InstallHandlers();
void RemoveHandlers();
// In a child before exec: default dispositions, nothing blocked.
void DefaultSignalsInChild();

}  // namespace qm::term
