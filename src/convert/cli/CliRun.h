#pragma once

#include <string>
#include <vector>

// Exit statuses of zandoval-cli.
enum CliExit { kCliOk = 0, kCliFailed = 1, kCliUsage = 2, kCliInterrupted = 130 };

// Runs zandoval-cli with the arguments after the program name. Needs a QCoreApplication (the
// conversion component delivers its events through the event loop).
int RunCli(const std::vector<std::string>& args);
