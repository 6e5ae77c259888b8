/*
 * Acts as an X11 system tray for tests. The constructor opens a display, maps a window, claims the
 * screen's tray selection and announces it with MANAGER on the root window, then starts a thread
 * in Serve. Serve polls every 10 ms and docks each window named in a dock request: it reparents
 * the window, sizes it and maps it. The destructor stops and joins the thread before closing the
 * display. Without a display, no thread starts and Runs is false.
 */
#include "tests/gui/tray/XEmbedTray.h"

#include <X11/Xlib.h>

#include <chrono>
#include <string>

namespace orvantix::test {

// Keeps Xlib types out of the header; display stays null when no server answers.
struct XEmbedTray::X {
    Display* display = nullptr;
    Window window = 0;
    Atom opcode = 0;
};

namespace {
// Value of data.l[1] that asks to dock; other opcode requests are ignored.
constexpr long kRequestDock = 0;
constexpr int kIconSize = 24;
}  // namespace

XEmbedTray::XEmbedTray() : x_(std::make_unique<X>()) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    x_->display = display;
    const Window root = DefaultRootWindow(display);
    x_->window = XCreateSimpleWindow(display, root, 0, 0, 240, 48, 0, 0, 0);
    XMapWindow(display, x_->window);
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    x_->opcode = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
    XSetSelectionOwner(display, selection, x_->window, CurrentTime);
    // Clients that started first learn of the tray from this announcement.
    XEvent manager{};
    manager.xclient.type = ClientMessage;
    manager.xclient.window = root;
    manager.xclient.message_type = XInternAtom(display, "MANAGER", False);
    manager.xclient.format = 32;
    manager.xclient.data.l[0] = CurrentTime;
    manager.xclient.data.l[1] = static_cast<long>(selection);
    manager.xclient.data.l[2] = static_cast<long>(x_->window);
    XSendEvent(display, root, False, StructureNotifyMask, &manager);
    XFlush(display);
    // Started last, so Serve reads a fully set-up X.
    thread_ = std::thread([this] { Serve(); });
}

XEmbedTray::~XEmbedTray() {
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    if (x_->display != nullptr) {
        XCloseDisplay(x_->display);
    }
}

bool XEmbedTray::Runs() const {
    return x_->display != nullptr;
}

void XEmbedTray::Serve() {
    Display* display = x_->display;
    while (!stop_) {
        // XPending keeps the loop from blocking in XNextEvent, so stop_ is seen within about 10
        // ms.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == x_->opcode &&
                event.xclient.data.l[1] == kRequestDock) {
                const auto icon = static_cast<Window>(event.xclient.data.l[2]);
                XReparentWindow(display, icon, x_->window, 0, 0);
                XResizeWindow(display, icon, kIconSize, kIconSize);
                XMapWindow(display, icon);
                XFlush(display);
                // Set after the flush; a later dock overwrites the earlier icon.
                icon_ = icon;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace orvantix::test
