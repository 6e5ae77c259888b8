#pragma once

#include <atomic>
#include <memory>
#include <thread>

// An XEmbed tray, as older panels and many X11 docks are: it owns the screen's tray selection
// and takes the icons that ask to dock into its own window. Runs on its own X connection and
// thread until destroyed.
namespace orvantix::test {

class XEmbedTray {
public:
    XEmbedTray();
    ~XEmbedTray();
    XEmbedTray(const XEmbedTray&) = delete;
    XEmbedTray& operator=(const XEmbedTray&) = delete;

    // False without an X server.
    bool Runs() const;
    // The icon's window once one docked; 0 before.
    unsigned long Icon() const { return icon_; }

private:
    struct X;
    void Serve();

    std::unique_ptr<X> x_;
    std::atomic<unsigned long> icon_ = 0;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

}  // namespace orvantix::test
