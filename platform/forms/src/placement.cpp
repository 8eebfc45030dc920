#include "vorn/forms/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#if __has_include(<QtGui/qguiapplication_platform.h>) && __has_include(<xcb/xcb.h>)
#include <QtGui/qguiapplication_platform.h>
#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#define VORN_HAVE_XCB 1
#endif
#endif

namespace vorn::forms {

QPoint centredOn(QSize screen, QSize window) {
    return {std::max(0, (screen.width() - window.width()) / 2),
            std::max(0, (screen.height() - window.height()) / 2)};
}

namespace {

#ifdef VORN_HAVE_XCB
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    xcb_atom_t a = XCB_ATOM_NONE;
    if (r) a = r->atom;
    free(r);
    return a;
}

// The values of a CARDINAL or ATOM list property, empty when it is not set.
std::vector<uint32_t> property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
    std::vector<uint32_t> values;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 1024), nullptr);
    if (r && r->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(r));
        values.assign(data, data + xcb_get_property_value_length(r) / 4);
    }
    free(r);
    return values;
}

// The frame extents (left, right, top, bottom) the window manager will give the window, through
// _NET_REQUEST_FRAME_EXTENTS; empty when the manager does not offer it or does not answer in time.
std::vector<uint32_t> requestFrameExtents(QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return {};
    xcb_connection_t* c = x11->connection();
    const xcb_window_t w = static_cast<xcb_window_t>(window->winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    const auto supported = property(c, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    if (std::find(supported.begin(), supported.end(), request) == supported.end()) return {};

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = w;
    message.type = request;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    // The manager answers by setting the property; a few milliseconds at most when it runs at all.
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(200);
    for (;;) {
        auto values = property(c, w, extents, XCB_ATOM_CARDINAL);
        if (values.size() == 4) return values;
        if (clock::now() > deadline) return {};
        QThread::usleep(200);
    }
}
#endif

} // namespace

QMargins expectedFrameMargins(QWidget* window) {
#ifdef VORN_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const auto e = requestFrameExtents(window);
        // The manager counts in device pixels; Qt places the window in logical ones.
        const qreal ratio = window->devicePixelRatioF();
        const auto logical = [ratio](uint32_t v) { return qRound(v / ratio); };
        if (e.size() == 4) return QMargins(logical(e[0]), logical(e[2]), logical(e[1]), logical(e[3]));
    }
#endif
    // Platforms that know their frame once the native window exists.
    window->winId();
    return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
}

void centreOnScreen(QWidget* window) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    const QMargins m = expectedFrameMargins(window);
    const QSize whole = window->size().grownBy(m);
    // The native window exists by now, so the position given is the client area's.
    window->move(area.topLeft() + centredOn(area.size(), whole) + QPoint(m.left(), m.top()));
}

} // namespace vorn::forms
