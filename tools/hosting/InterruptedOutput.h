#pragma once

#include <string>

namespace zolt::hosting
{
// The host program writes each output file through a temporary file beside it (files::FileReplacement). When
// SIGINT, SIGTERM or SIGHUP ends the program (Ctrl-C, a kill, a closed terminal), the temporary file being
// written is removed, and the program then ends as that signal ends it. Only the program installs this, once
// in main; the plug-in never handles signals.
void removeOutputOnInterrupt();

// The temporary file being written now, which an interrupt removes; empty for none.
void setInterruptedOutput(const std::string& temporaryPath);
} // namespace zolt::hosting
