/*
 * Starts a Qt core application and hands every argument after the program name to RunCli.
 */
#include "convert/cli/CliRun.h"

#include <QCoreApplication>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return RunCli(args);
}
