// Program entry; the real work lives in the app library.
#include "app/lib/app.hpp"

#ifndef TW_VERSION
#define TW_VERSION "dev"
#endif

int main(int argc, char** argv) { return tw::app_main(argc, argv, TW_VERSION); }
