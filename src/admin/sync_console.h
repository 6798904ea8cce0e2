// The console of a synchronisation run: Ctrl+C and the other stop events of the console, and
// whether standard output is a console window (a progress line updated in place) or a file or
// pipe (a scheduled task's log, one line per category).
#pragma once

namespace vx::admin {

// Catches Ctrl+C, Ctrl+Break and the console's close, log-off and shutdown events for the rest
// of the run. Each asks the run to stop; a close, log-off or shutdown, after which the system
// ends the process, is held until the run says it has stopped (StopDone), a few seconds at
// most, so that the icon being made is finished first.
void InstallStopHandler();

// Whether a stop was asked.
bool StopRequested();

// The run has stopped writing: a held stop event may let the process end.
void StopDone();

// Whether standard output is a console window.
bool StdoutIsConsole();

}  // namespace vx::admin
