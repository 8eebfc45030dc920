// Runs a program and prints the milliseconds from its exec to the mapping of its first top-level
// window whose title is one of the given ones; then ends the program with SIGTERM.
// Usage: map_watch TIMEOUT_MS TITLE[|TITLE...] PROGRAM [ARGS...]
// Needs a display without a window manager, so top-level windows are mapped as children of the root.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string title(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    std::string name;
    if (r) name.assign(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
    free(r);
    return name;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: map_watch TIMEOUT_MS TITLE[|TITLE...] PROGRAM [ARGS...]\n");
        return 2;
    }
    const int timeoutMs = std::atoi(argv[1]);
    std::vector<std::string> titles;
    for (std::string all = argv[2]; !all.empty();) {
        const auto bar = all.find('|');
        titles.push_back(all.substr(0, bar));
        all = bar == std::string::npos ? std::string() : all.substr(bar + 1);
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "map_watch: no display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // the mask is in place

    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[3], argv + 3);
        _exit(127);
    }
    double ms = -1;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (ms < 0) {
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start).count();
        if (waited > timeoutMs) break;
        xcb_generic_event_t* e = xcb_poll_for_event(c);
        if (!e) {
            poll(&fd, 1, 10);
            continue;
        }
        if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto now = clock::now();
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
            const std::string name = title(c, map->window);
            for (const auto& t : titles)
                if (name == t) ms = std::chrono::duration<double, std::milli>(now - start).count();
        }
        free(e);
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    xcb_disconnect(c);
    if (ms < 0) {
        std::fprintf(stderr, "map_watch: no window titled %s within %d ms\n", argv[2], timeoutMs);
        return 1;
    }
    std::printf("%.2f\n", ms);
    return 0;
}
