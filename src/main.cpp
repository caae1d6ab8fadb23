// KELVO: refrigerant records for refrigeration and air-conditioning service.
#include "shell/app/program.h"

int main(int argc, char** argv) { return kelvo::RunProgram(argc, argv); }
