// quizclient: parse flags, load settings, run the client.
#include <iostream>

#include "app/ClientFlags.h"
#include "app/ClientRunner.h"

int main(int argc, char** argv) {
    ClientCommandLine cl = ParseClientCommandLine(argc, argv);
    if (cl.outcome == ClientCommandLine::Outcome::Exit) {
        if (cl.exitCode == 0)
            std::cout << cl.message << "\n";
        else
            std::cerr << "quizclient: " << cl.message << "\n";
        return cl.exitCode;
    }
    ClientRunner runner(cl.settings);
    if (std::string err = runner.SetUp(); !err.empty()) {
        std::cerr << "quizclient: " << err << "\n";
        return 2;
    }
    return runner.Run();
}
