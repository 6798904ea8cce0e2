// A module for the tests of the module port: one export with a known answer.
#if defined(_WIN32)
#define VX_TEST_EXPORT __declspec(dllexport)
#else
#define VX_TEST_EXPORT __attribute__((visibility("default")))
#endif

extern "C" VX_TEST_EXPORT int vx_test_module_answer() { return 42; }
