#include "main/startup.h"

#include <QApplication>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "common/utf8.h"
#include "common/thread_start.h"
#include "main/app_quit.h"
#include "main/commands.h"
#include "main/crash_hook.h"
#include "main/handlers.h"
#include "main/preview.h"
#include "main/quit_command.h"
#include "main/renderer.h"
#include "main/status_poll.h"
#include "main/status_texts.h"
#include "ui/ui_dispatch.h"
#include "ui/weak_window.h"
#include "main/worker.h"
#include "platform/environment.h"
#include "platform/instance_quit.h"
#include "platform/self_process.h"
#include "service/api_client.h"
#include "service/base_url.h"
#include "service/session.h"
#include "tunnel/service_path.h"
#include "tunnel/tunnel.h"
#include "ui/main_window.h"
#include "ui/window_host.h"
#include "win32_frame/frame_constants.h"
#include "win32_frame/window_frame.h"

namespace ostrel {
namespace {

// The arguments as the process got them, before the toolkit removes its own options.
std::vector<std::string>& program_args() {
    static std::vector<std::string> args;
    return args;
}

int report_error(const std::string& description) {
    std::fprintf(stderr, "Error: %s\n", description.c_str());
    std::fflush(stderr);
    return 1;
}

void restore_session(MainWindow& window, const CommandSender& sender) {
    const auto session = load_session();
    if (!session) return;
    show_session_identity(window, identity_of(*session));
    sender.send(WorkerCommand{WorkerCommand::Refresh{}});
    show_exit_picker(window, false);
}

Status<> check_unsafe_settings() {
    if (const auto api = env_text("OSTREL_API")) {
        if (auto allowed = check_api_base_url(*api); !allowed) return allowed;
    }
    return check_wireguard_setting();
}

void deferred_frame_setup(const WeakWindow& weak, bool gpu) {
    if (MainWindow* w = weak.upgrade()) {
        setup_window_frame(*w, gpu, &relaunch_with_software_renderer, &request_app_quit,
                           &ensure_tunnel_down_at_quit);
    }
}

int run_event_loop(QApplication& app, const AppOptions& options) {
    if (options.force_event_loop_failure) {
        QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
    }
    return app.exec();
}

std::string event_loop_error(int status) {
    const std::string graph = scene_graph_error();
    if (!graph.empty()) return graph;
    return "the event loop ended with status " + std::to_string(status);
}

}  // namespace

bool quit_requested(const std::vector<std::string>& args) {
    for (const auto& a : args) {
        if (a == "--quit") return true;
    }
    return false;
}

void relaunch_with_software_renderer() {
    if (env_text("OSTREL_RENDERER")) return;
    const auto exe = current_executable_path();
    if (!exe) return;
    const auto& args = program_args();
    const std::vector<std::string> rest(args.empty() ? args.begin() : args.begin() + 1, args.end());
    if (!spawn_detached(*exe, rest, {{"OSTREL_RENDERER", "software"}})) return;
    // The shell keeps an icon whose owner ends without removing it, until the pointer passes.
    remove_tray_icon();
    stop_quit_listener();
    std::fflush(nullptr);
    std::_Exit(0);
}

int run_app(int argc, char** argv, const AppOptions& options) {
    attach_parent_console();
    program_args() = process_arguments(argc, argv);
    if (quit_requested(program_args())) return run_quit_command(QUIT_WAIT_LIMIT);

    install_crash_hook();
    // What a run killed with its tunnel up left in the routing table goes first, with what a
    // run killed while saving left beside the session file; a copy that still runs owns both.
    if (!running_instance_found()) {
        remove_leftover_routes();
        remove_stale_session_files();
    }

    // A setting that would make the elevated program run a replaceable program or send the
    // token in the clear stops it here, with the reason.
    if (auto unsafe = check_unsafe_settings(); !unsafe) return report_error(unsafe.error());

    const bool gpu = gpu_renderer_chosen(env_text("OSTREL_RENDERER"));
    select_renderer(gpu);

    // Never destroyed: the process ends with std::_Exit after the shutdown steps. Destroying it
    // would take the window's scene graph down first, and with the CPU renderer's threaded loop
    // that can leave the render thread waiting for good, and the program with it, when the
    // window was hidden just before (Qt 6.4).
    static int app_argc = 0;  // the application keeps a reference to it
    app_argc = argc;
    QApplication& app = *new QApplication(app_argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QString::fromLatin1(APP_TITLE));
    open_ui_gate();
    route_system_quit_signals();
    end_program_on_lost_display();

    auto created = create_main_window();
    if (!created) return report_error(created.error());
    MainWindow& window = **created;
    window.set_software_rendering(!gpu);
    if (options.on_window_created) options.on_window_created(window);

    const std::string base_url = env_text("OSTREL_API").value_or(DEFAULT_API_BASE_URL);

    CommandQueue queue = make_command_queue();
    start_thread(worker_thread_body, std::move(queue.receiver), base_url, WeakWindow::of(window)).detach();

    install_handlers(window, queue.sender);

    // A preview shows demonstration tunnel figures and screens that the status reports would
    // replace at once with the real (down) tunnel, so they are not polled while it is shown.
    const auto preview = env_text("OSTREL_UI_PREVIEW");
    if (!preview || !preview_mode_known(split_preview_value(*preview).mode)) {
        start_thread([weak = WeakWindow::of(window)] { poll_tunnel_status(weak); }).detach();
    }

    restore_session(window, queue.sender);

    if (preview) apply_ui_preview(window, *preview);

    QTimer::singleShot(0, [weak = WeakWindow::of(window), gpu] { deferred_frame_setup(weak, gpu); });

    const int loop_status = run_event_loop(app, options);
    close_ui_gate();

    if (QQuickWindow* native = window_adapter()) native->hide();
    ensure_tunnel_down_at_quit();
    // Last: "--quit" waits for the copy to go away, so it sees it gone once the tunnel is down.
    stop_quit_listener();

    if (loop_status != 0) {
        relaunch_with_software_renderer();
        return report_error(event_loop_error(loop_status));
    }
    return 0;
}

}  // namespace ostrel
