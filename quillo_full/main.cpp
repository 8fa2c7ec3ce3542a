// Program entry of both deliverables. The full build runs "autoexec_d3d.txt",
// the OpenGL-only build "autoexec.txt"; a first argument replaces the script.
#include <fstream>
#include <iostream>
#include <string>

#ifndef QUILLO_DEFAULT_SCRIPT
#error "QUILLO_DEFAULT_SCRIPT must name the start-up script"
#endif

int main(int argc, char** argv)
{
    std::string script = (argc > 1) ? argv[1] : QUILLO_DEFAULT_SCRIPT;
    std::ifstream in(script);
    if (!in) {
        std::cerr << "Unable to open start-up script: " << script << "\n";
        return 0;
    }
    std::string line;
    while (std::getline(in, line)) std::cout << line << "\n";
    return 0;
}
