#include "app/run.hpp"

int main() { lv::app_main(); }
