#include "app/Program.h"

int main(int argc, char** argv) { return tembrel::runProgram(argc, argv); }
