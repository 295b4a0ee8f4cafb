// Leak-report settings built into every test program: ctest's per-test ENVIRONMENT
// reaches discovered tests with only its first variable (CMake 3.25), so the
// suppressions for leaks inside system libraries (tests/lsan.supp) are named here.
extern "C" const char* __lsan_default_options() {
    return "suppressions=" PIXMERLE_LSAN_SUPPRESSIONS;
}
