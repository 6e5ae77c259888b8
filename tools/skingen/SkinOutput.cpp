/*
 * Builds INI text and writes a skin folder's files. IniText appends comments, section headers and
 * key=value lines to one string, with control rectangles in "x,y,w,h" form. SkinFolder creates the
 * folder once and then saves pictures and text into it. A failed directory creation, picture save
 * or file write adds a message naming the path to Failures() instead of stopping, so the caller
 * can keep writing and report every failure at the end.
 */
#include "SkinOutput.h"

#include <QString>
#include <fstream>
#include <system_error>

namespace orvantix::skingen {

namespace {

// Faces are cut from these pictures and shown beside the background, so they must stay close to
// what was drawn; only JPEG's colour blocks remain.
constexpr int kJpegQuality = 95;

// The comparison is case-sensitive, so "a.JPG" gets no quality setting and is saved at Qt's
// default.
bool IsJpeg(const std::filesystem::path& file) {
    const std::string extension = file.extension().string();
    return extension == ".jpg" || extension == ".jpeg";
}

}  // namespace

// Width and height are written, not the right and bottom edges: QRect(10, 20, 30, 40) gives
// "10,20,30,40".
std::string RectText(const QRect& rect) {
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + "," +
           std::to_string(rect.width()) + "," + std::to_string(rect.height());
}

void IniText::Comment(std::string_view text) {
    text_ += "; ";
    text_ += text;
    text_ += "\n";
}

void IniText::Section(std::string_view name) {
    // A blank line separates each section from what came before it, but the text never starts with
    // one.
    if (!text_.empty()) {
        text_ += "\n";
    }
    text_ += "[";
    text_ += name;
    text_ += "]\n";
}

void IniText::Value(std::string_view key, std::string_view value) {
    text_ += key;
    text_ += "=";
    text_ += value;
    text_ += "\n";
}

void IniText::Rect(std::string_view key, const QRect& rect) {
    Value(key, RectText(rect));
}

// Keys are written exactly as they come, so a repeated control key gives a repeated line.
void IniText::Controls(const std::vector<Control>& controls) {
    for (const Control& control : controls) {
        Rect(control.key, control.rect);
    }
}

SkinFolder::SkinFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::error_code error;
    // The error_code overload reports the failure without throwing; the folder path is kept, so
    // later saves still try and each adds its own failure.
    std::filesystem::create_directories(folder_, error);
    if (error) {
        failures_.push_back(folder_.string() + ": " + error.message());
    }
}

void SkinFolder::SavePicture(std::string_view name, const QImage& picture) {
    const std::filesystem::path file = folder_ / name;
    // Passing -1 leaves the quality to Qt's default. No format is passed, so Qt picks it from the
    // file name.
    const int quality = IsJpeg(file) ? kJpegQuality : -1;
    if (!picture.save(QString::fromStdString(file.string()), nullptr, quality)) {
        failures_.push_back(file.string() + ": cannot write the picture");
    }
}

void SkinFolder::SaveText(std::string_view name, std::string_view text) {
    const std::filesystem::path file = folder_ / name;
    // Binary mode keeps the text's "\n" line ends unchanged, and trunc replaces any earlier file
    // of that name.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // Checked after close, so a failed open, write or final flush all end up as this one failure.
    if (!out) {
        failures_.push_back(file.string() + ": cannot write the file");
    }
}

}  // namespace orvantix::skingen
