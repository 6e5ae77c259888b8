#pragma once

#include <QObject>
#include <QString>
#include <filesystem>

#include "model/ColourScheme.h"

namespace orvantix::session {
class KeyboardSession;
}

namespace orvantix::ui {

class Desktop;
class KeyboardPicture;
class ProgramSettings;
class Prompts;
class WindowThread;

// The keyboard picture's own controls: the key and G-key clicks, the report rate, Flip, the links
// and the button menu. A key click opens the key assignment dialog, or paints the key while the
// lighting panel is open on the per-key effect.
class KeyboardController : public QObject {
    Q_OBJECT

public:
    struct Places {
        QString linkAddress;
        std::filesystem::path helpPage;
        // Where the user's profile and scheme files are.
        std::filesystem::path userFolder;
    };

    KeyboardController(session::KeyboardSession& session, const WindowThread& thread,
                       KeyboardPicture& picture, Desktop& desktop, Prompts& prompts,
                       ProgramSettings& settings, Places places);

    // The controls that start a write are off while one runs.
    void ShowBusy(bool busy);
    // The report-rate button of index 0..3 selected, the others not.
    void ShowReportRate(int index);
    // Whether the lighting panel is open, and whether a key click then paints.
    void SetPainting(bool panelOpen, bool paints);

    void SetReportRate(int index);
    void ToggleFlip();

signals:
    void KeyAssignmentRequested(int controlId);
    void ProfileManagerRequested();
    void ImportRequested();
    void ExportRequested();
    void RestoreRequested();
    // "Start at login" chosen: the session's autostart entry is to be switched.
    void StartAtLoginRequested();
    // A key took a colour of the per-key effect.
    void KeyPainted(int controlId, model::Rgb colour);

private:
    void OnClicked(int controlId);
    void ClickKey(int controlId);
    void PaintKey(int controlId);
    void ShowMenu();

    session::KeyboardSession& session_;
    const WindowThread& thread_;
    KeyboardPicture& picture_;
    Desktop& desktop_;
    Prompts& prompts_;
    ProgramSettings& settings_;
    const Places places_;
    bool panelOpen_ = false;
    bool paints_ = false;
};

}  // namespace orvantix::ui
