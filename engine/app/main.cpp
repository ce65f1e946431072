// The Linux process entry: the arguments become the one command line the game
// knows, joined by single spaces, so that exactly "-streaming" is recognised.
#include <string>

#include "app/application.h"

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return GameMain(nullptr, nullptr, commandLine.c_str(), 0);
}
