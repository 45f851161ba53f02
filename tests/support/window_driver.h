#pragma once
// Driving the program's real window on an X display: pointer and keys through xdotool, the
// window read back through the test hook (support/window_probe.h).

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/app_process.h"

namespace ostrel::test {

class WindowDriver {
public:
    // An item's box in window coordinates, with its visibility and, for `all`, a value.
    struct Box {
        double x = 0, y = 0, width = 0, height = 0;
        bool visible = false;
        std::vector<std::string> values;  // the requested properties' values
    };

    explicit WindowDriver(std::string probe) : probe_(std::move(probe)) {}

    // The window's native id, once the hook answers.
    void find_window() {
        window_id_ = probe_request(probe_, "window").value_or("");
        while (!window_id_.empty() && window_id_.back() == '\n') window_id_.pop_back();
    }
    const std::string& window_id() const { return window_id_; }

    std::map<std::string, std::string> shown() const { return probe_dump(probe_); }

    std::optional<Box> item(const std::string& path) const {
        const auto text = probe_request(probe_, "item " + path);
        if (!text || text->rfind("none", 0) == 0) return std::nullopt;
        return read_box(*text);
    }

    bool item_shown(const std::string& path) const {
        const auto b = item(path);
        return b && b->visible && b->width > 0 && b->height > 0;
    }

    std::string text_of(const std::string& path) const { return line(probe_request(probe_, "text " + path)); }

    // Every item of the name, with the values of the properties named, separated by spaces
    // (see the hook's "all").
    std::vector<Box> all(const std::string& name, const std::string& props = "") const {
        std::vector<Box> boxes;
        std::istringstream in(probe_request(probe_, "all " + name + " " + props).value_or(""));
        for (std::string row; std::getline(in, row);) boxes.push_back(read_box(row));
        return boxes;
    }

    // The lines of a probe request, such as "chosen".
    std::vector<std::string> lines(const std::string& request) const {
        std::vector<std::string> out;
        std::istringstream in(probe_request(probe_, request).value_or(""));
        for (std::string row; std::getline(in, row);) out.push_back(row);
        return out;
    }

    static int xdotool(const std::string& args) { return std::system(("xdotool " + args).c_str()); }

    // Moves the pointer to a point of the window, through the X server.
    int move_to(double x, double y) const {
        return xdotool("mousemove --sync --window " + window_id_ + " " + std::to_string(static_cast<int>(x)) + " " +
                       std::to_string(static_cast<int>(y)));
    }

    // A real pointer click in the middle of the item, once it is shown; false when it never is.
    bool click(const std::string& path) const {
        wait_until([&] { return item_shown(path); }, std::chrono::seconds(10));
        const auto b = item(path);
        if (!b || !b->visible) return false;
        return move_to(b->x + b->width / 2, b->y + b->height / 2) == 0 && xdotool("click 1") == 0;
    }

private:
    static std::string line(std::optional<std::string> text) {
        std::string t = text.value_or("");
        while (!t.empty() && t.back() == '\n') t.pop_back();
        return t;
    }

    static Box read_box(const std::string& text) {
        Box b;
        int visible = 0;
        std::istringstream in(text);
        in >> b.x >> b.y >> b.width >> b.height >> visible;
        b.visible = visible != 0;
        std::string rest;
        std::getline(in, rest);
        // Each value follows a tab; an empty one is kept.
        for (std::size_t tab = rest.find('\t'); tab != std::string::npos;) {
            const std::size_t next = rest.find('\t', tab + 1);
            b.values.push_back(rest.substr(tab + 1, next == std::string::npos ? std::string::npos : next - tab - 1));
            tab = next;
        }
        return b;
    }

    std::string probe_;
    std::string window_id_;
};

}  // namespace ostrel::test
