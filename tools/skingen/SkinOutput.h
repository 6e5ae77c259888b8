#pragma once

#include <QImage>
#include <QRect>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "SkinModel.h"

// Writing the skin folder: INI text in the program's private-profile syntax and pictures in the
// format their names give. Failures are collected so that one run reports all of them.
namespace orvantix::skingen {

// "x,y,w,h", the form every skin rectangle takes.
std::string RectText(const QRect& rect);

class IniText {
public:
    void Comment(std::string_view text);
    void Section(std::string_view name);
    void Value(std::string_view key, std::string_view value);
    void Rect(std::string_view key, const QRect& rect);
    // Every control of the window, in the order given.
    void Controls(const std::vector<Control>& controls);

    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

class SkinFolder {
public:
    explicit SkinFolder(std::filesystem::path folder);

    void SavePicture(std::string_view name, const QImage& picture);
    void SaveText(std::string_view name, std::string_view text);

    const std::filesystem::path& Path() const { return folder_; }
    const std::vector<std::string>& Failures() const { return failures_; }

private:
    std::filesystem::path folder_;
    std::vector<std::string> failures_;
};

}  // namespace orvantix::skingen
