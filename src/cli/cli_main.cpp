/*
 * Entry point of tessaly-cli: it copies the arguments into Qt strings before their password is
 * overwritten in argv, then runs them through TCommandLineRunner on the standard streams with the
 * environment's password and returns its result as the exit code.
 */
#include "cli/TCommandLineRunner.h"
#include "core/Translation.h"

#include <QStringList>

#include <clocale>
#include <iostream>

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    bindTranslationDomain();
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    TCommandLineRunner::hidePasswordArguments(argc, argv);

    TCommandLineRunner runner(std::cin, std::cout, std::cerr);
    runner.setEnvironmentPassword(qEnvironmentVariable(TCommandLineRunner::passwordVariable));
    return runner.run(arguments);
}
