#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <functional>

#include "tests/gui/window/ProgramInstall.h"

// The built program run as a process of its own, offscreen, telling its window's state changes
// on its standard error ("orvantix: init", "orvantix: shown", ...).
namespace orvantix::test {

// Far beyond a normal start or exit, even under the sanitizers on a busy machine.
inline constexpr std::chrono::seconds kProgramDeadline{60};

inline QProcessEnvironment ProgramEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("ORVANTIX_TRACE_STATES", "1");
    const QString options = environment.value("LSAN_OPTIONS");
    environment.insert("LSAN_OPTIONS", options + (options.isEmpty() ? "" : ":") +
                                           "suppressions=" ORVANTIX_SOURCE_DIR
                                           "/tests/gui/window/QtThreadTeardown.supp");
    return environment;
}

class TracedProgram {
public:
    using EnvironmentChange = std::function<void(QProcessEnvironment&)>;

    TracedProgram(const std::filesystem::path& program, const QStringList& arguments,
                  const EnvironmentChange& change = {}) {
        QProcessEnvironment environment = ProgramEnvironment();
        if (change) {
            change(environment);
        }
        process_.setProcessEnvironment(environment);
        // The trace is on standard error; waiting for output waits on this channel.
        process_.setReadChannel(QProcess::StandardError);
        process_.start(QString::fromStdString(program.string()), arguments);
    }
    ~TracedProgram() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    TracedProgram(const TracedProgram&) = delete;
    TracedProgram& operator=(const TracedProgram&) = delete;

    bool Started() { return process_.waitForStarted(); }
    qint64 ProcessId() const { return process_.processId(); }

    // True once the program has told `state` after the states taken so far; those before it
    // are taken too.
    bool WaitForState(const QString& state, std::chrono::milliseconds within = kProgramDeadline) {
        const QString line = "orvantix: " + state + "\n";
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (true) {
            const qsizetype found = trace_.indexOf(line, taken_);
            if (found >= 0) {
                taken_ = found + line.size();
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || process_.state() == QProcess::NotRunning) {
                return false;
            }
            process_.waitForReadyRead(static_cast<int>(left.count()));
            trace_ += QString::fromUtf8(process_.readAllStandardError());
        }
    }

    // The exit code once the program has ended by itself; -1 when it did not, or crashed.
    int WaitForExit() {
        const auto deadline =
            std::chrono::duration_cast<std::chrono::milliseconds>(kProgramDeadline);
        const bool finished = process_.waitForFinished(static_cast<int>(deadline.count()));
        // What a crash printed belongs in the trace too.
        trace_ += QString::fromUtf8(process_.readAllStandardError());
        if (!finished || process_.exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        return process_.exitCode();
    }

    const QString& Trace() const { return trace_; }
    // What the program printed on standard output; read once it has ended.
    QString Output() { return QString::fromUtf8(process_.readAllStandardOutput()); }

private:
    QProcess process_;
    QString trace_;
    qsizetype taken_ = 0;
};

// Runs the program to its end; its exit code, -1 when it did not end or crashed.
inline int RunToEnd(const std::filesystem::path& program, const QStringList& arguments,
                    const TracedProgram::EnvironmentChange& change = {}) {
    TracedProgram run(program, arguments, change);
    return run.WaitForExit();
}

// No display at all, as in a text console or a service: no windowing system to open.
inline void WithoutDisplay(QProcessEnvironment& environment) {
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        environment.remove(variable);
    }
}

}  // namespace orvantix::test
