// Widget tests need one QApplication for the whole process; it draws offscreen unless the
// caller chose a platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QThreadPool>
#include <cstdlib>

// LeakSanitizer follows the blocks of dynamically loaded thread-local data through the
// __tls_get_addr calls it sees; with this glibc it misreads a thread's vector of them and its
// tracer crashes at exit, after every test has passed. Nothing the tests create is kept only
// there, so the leak check goes on without that walk. Options from ASAN_OPTIONS still apply.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

// A thread Qt adopted (one that posted to the window, say) may still be tearing down its thread
// data (152 bytes, allocated inside QtCore) when the leak check runs at exit; on a busy machine
// that was reported as lost. Only what QtCore itself allocated is matched, as for the program run
// as a process (window/QtThreadTeardown.supp): the tests' own allocations show their frames.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Core.so\n";
}

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Qt converts large pictures on pooled threads; they are joined here, so that none is still
    // tearing down its thread data while the leak check runs at exit.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
