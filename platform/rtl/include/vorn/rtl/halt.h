#pragma once
// The end of the program: exit procedures, unit finalization, the exit code, and the run-time's
// last-resort and run-time error reports.
#include <QString>
#include <exception>
#include <functional>

namespace vorn::rtl {

// The code the process ends with; 0 unless a report below sets it.
int& exitCode();

// Exit procedures run at the halt, the last registered first, each taken off before it runs.
void addExitProc(std::function<void()> proc);

// The box the run-time shows its reports in. The form layer installs a real one; without it the
// reports go to the standard error stream only.
using SystemBox = void (*)(const QString& caption, const QString& text);
void setSystemBox(SystemBox box);

// Runs the end steps not run yet: exit procedures, then unit finalization. An exit procedure that
// raised gives the last-resort report and exit code 1; a finalization step that raised gives the
// run-time error report and exit code 217. Returns the exit code.
int runEndSteps();

// Ends the process with the given exit code after the end steps.
[[noreturn]] void halt(int code = 0);

// The last-resort handling of an exception that escaped the main program block: the
// "Application Error" report, exit code 1, then the end steps not run yet.
int lastResort(std::exception_ptr e);
[[noreturn]] void haltOnException(std::exception_ptr e);

// For tests: forgets the exit procedures, the begun units, the exit code and the box.
void resetForTests();

// Text of the last-resort report, e.g. "Exception EFoo in module vornupdate at 0001A2B3.\nmsg."
QString lastResortText(std::exception_ptr e);

} // namespace vorn::rtl
