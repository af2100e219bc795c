// Program entry; the real work lives in the app library.
int tw_app_main(int argc, char** argv);
int main(int argc, char** argv) { return tw_app_main(argc, argv); }
