// Program entry.
#include "app/app_main.h"

int main(int argc, char** argv)
{
    // Passes the arguments to run and returns its result as the exit status.
    return dj::main::run(argc, argv);
}
