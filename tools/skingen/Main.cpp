// skingen draws the program's default skin: the skin files, the pictures of every window, the
// lighting panel's bitmaps, the tray icons and the colour-scheme template, into the folder given.
#include <QFontDatabase>
#include <QGuiApplication>
#include <cstdlib>
#include <iostream>

#include "ColourTemplate.h"
#include "DialogSkins.h"
#include "KeyboardLayout.h"
#include "MainWindowSkin.h"
#include "PanelBitmaps.h"
#include "SkinOutput.h"

namespace {

bool Report(const std::vector<std::string>& problems) {
    for (const std::string& problem : problems) {
        std::cerr << "skingen: " << problem << '\n';
    }
    return problems.empty();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace orvantix::skingen;
    // Drawing text needs a GUI application, but never a screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: skingen <skin folder>\n";
        return EXIT_FAILURE;
    }
    if (QFontDatabase::families().isEmpty()) {
        std::cerr << "skingen: fontconfig offers no font to draw key legends with "
                     "(install fonts-dejavu-core)\n";
        return EXIT_FAILURE;
    }
    if (!Report(KeyPlaceProblems())) {
        return EXIT_FAILURE;
    }

    SkinFolder folder(argv[1]);
    WriteMainWindow(folder);
    WriteCompositeDialog(folder);
    WriteProfileDialog(folder);
    const QImage chrome = MainChrome();
    WriteLightingBitmaps(folder, chrome);
    WriteSliderFaces(folder, chrome);
    WriteProgressFrames(folder, chrome);
    WriteTrayIcons(folder);
    WriteColourTemplate(folder);
    return Report(folder.Failures()) ? EXIT_SUCCESS : EXIT_FAILURE;
}
