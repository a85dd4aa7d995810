// Lexora's entry point. The command line is ignored; the process has no console and no window of
// its own, and every orderly end has exit code 0.
#include "host/lifetime.h"

int main() {
  run();
}
