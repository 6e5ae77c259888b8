// The yardstick for the program's start and memory: a frameless window of the main window's size
// with a tray icon, and nothing else. It lives as the program does: hidden in the tray, or
// minimised where there is no tray; with "show" it shows itself instead. Prints "bare: init" on its
// first pass of the event loop and "bare: shown" once shown, and ends on a line "quit" or at the
// end of its standard input.
//   bench_bare_window SKIN_PICTURE [show]
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>

namespace {

void Say(const char* line) {
    std::fprintf(stderr, "bare: %s\n", line);
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        Say("usage: bench_bare_window SKIN_PICTURE [show]");
        return 2;
    }
    const bool show = arguments.size() > 2 && arguments[2] == "show";

    QDialog window(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    // The size of the program's main window, read from its picture's header only.
    window.setFixedSize(QImageReader(arguments[1]).size());
    QSystemTrayIcon tray{QIcon(arguments[1])};
    tray.show();

    QTimer::singleShot(0, &window, [&] {
        Say("init");
        if (show) {
            window.showNormal();
            QTimer::singleShot(0, &window, [] { Say("shown"); });
        } else if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            window.showMinimized();
        }
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[64];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0 || QByteArray(buffer, static_cast<int>(got)).startsWith("quit")) {
            QApplication::quit();
        }
    });
    return QApplication::exec();
}
