// iconrender draws the application icon's pictures for the hicolor theme from its one SVG source,
// so that every size shows the same drawing: SIZE x SIZE/apps/NAME.png below the folder given.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    // Qt's image writers need a GUI application, but never a screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    if (argc < 5) {
        std::cerr << "usage: iconrender ICON.svg FOLDER NAME SIZE...\n";
        return EXIT_FAILURE;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::cerr << "iconrender: cannot read " << argv[1] << " as SVG\n";
        return EXIT_FAILURE;
    }
    const std::filesystem::path folder = argv[2];
    const std::string name = argv[3];
    for (int i = 4; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0 || size > 1024) {
            std::cerr << "iconrender: not a size: " << argv[i] << '\n';
            return EXIT_FAILURE;
        }
        QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        const std::string side = std::to_string(size);
        const std::filesystem::path target =
            folder / (side + "x" + side) / "apps" / (name + ".png");
        std::error_code error;
        std::filesystem::create_directories(target.parent_path(), error);
        if (error || !picture.save(QString::fromStdString(target.string()), "PNG")) {
            std::cerr << "iconrender: cannot write " << target << '\n';
            return EXIT_FAILURE;
        }
    }
    return EXIT_SUCCESS;
}
