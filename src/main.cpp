/*
 * Program entry: everything runs inside app_main, and main then returns zero.
 */
#include "app/run.hpp"

int main() { lv::app::app_main(); }
