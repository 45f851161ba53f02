/*
 * Filters the window's events before the scene sees them and turns those on the frame into moves,
 * resizes and state changes. Each mouse event is hit-tested afresh against the current size, state
 * and title bar outputs. held_ carries the meaning of a left press to the motion or release that
 * follows. Returning true keeps an event from the scene, and false passes it on.
 */
#include "win32_frame/caption_pointer_linux.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickWindow>

#include <cmath>

#include "win32_frame/frame_host.h"

namespace ostrel {
namespace {

Qt::Edges qt_edges(ResizeEdges e) {
    Qt::Edges edges;
    if (e.left) edges |= Qt::LeftEdge;
    if (e.top) edges |= Qt::TopEdge;
    if (e.right) edges |= Qt::RightEdge;
    if (e.bottom) edges |= Qt::BottomEdge;
    return edges;
}

Qt::CursorShape qt_cursor(ResizeCursor cursor) {
    switch (cursor) {
        case ResizeCursor::Horizontal: return Qt::SizeHorCursor;
        case ResizeCursor::Vertical: return Qt::SizeVerCursor;
        case ResizeCursor::FallingDiagonal: return Qt::SizeFDiagCursor;
        case ResizeCursor::RisingDiagonal: return Qt::SizeBDiagCursor;
        case ResizeCursor::None: break;
    }
    // Reached only for None, which show_cursor() never passes here.
    return Qt::ArrowCursor;
}

// Rounds down, not towards zero: -0.5 becomes -1 and stays outside the window, where a plain cast
// would give 0, its first pixel.
std::int32_t whole_px(double v) { return static_cast<std::int32_t>(std::floor(v)); }

}  // namespace

CaptionPointer::CaptionPointer(QQuickWindow& window, FrameHost& host, std::function<void()> close)
    : QObject(&window), window_(window), host_(host), close_(std::move(close)) {
    window_.installEventFilter(this);
}

// Override cursors belong to the whole application, so one left in place would outlast this
// object.
CaptionPointer::~CaptionPointer() { show_cursor(ResizeCursor::None); }

bool CaptionPointer::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove: return moved(static_cast<QMouseEvent&>(*event));
        case QEvent::MouseButtonPress: return pressed(static_cast<QMouseEvent&>(*event));
        case QEvent::MouseButtonDblClick: return double_clicked(static_cast<QMouseEvent&>(*event));
        case QEvent::MouseButtonRelease: return released(static_cast<QMouseEvent&>(*event));
        case QEvent::Leave: left(); return false;
        case QEvent::Expose:
            // Qt also sends an expose event when a window stops being exposed, hence the check.
            // The flag is cleared first, so that further expose events caused by the state change
            // do not ask again.
            if (maximize_pending_ && window_.isExposed()) {
                maximize_pending_ = false;
                window_.setWindowStates(window_.windowStates() | Qt::WindowMaximized);
            }
            return false;
        case QEvent::Close:
            // The window manager's close does what the close button does.
            event->ignore();
            close_();
            // Taking the event keeps the window from handling the close itself; close_ alone
            // decides what happens.
            return true;
        default: return false;
    }
}

bool CaptionPointer::maximized() const { return (window_.windowStates() & Qt::WindowMaximized) != 0; }

HitCode CaptionPointer::hit_at(const QPointF& position) const {
    return caption_hit_code(logical_window_probe(window_.width(), window_.height(), whole_px(position.x()),
                                                 whole_px(position.y()), maximized(), host_.caption_outputs()));
}

bool CaptionPointer::moved(const QMouseEvent& event) {
    const HitCode hit = hit_at(event.position());
    // The hovered button and the cursor follow each motion, whatever press is held.
    host_.set_hovered_caption_button(static_cast<int>(hovered_caption_button_for(static_cast<int>(hit))));
    show_cursor(resize_cursor(hit));
    if (held_ != Held::MoveOnMotion) return false;
    // Cleared before the move starts, so one press starts at most one move.
    held_ = Held::None;
    if (!(event.buttons() & Qt::LeftButton)) return false;  // the release went elsewhere
    window_.startSystemMove();
    return true;
}

bool CaptionPointer::pressed(const QMouseEvent& event) {
    const HitCode hit = hit_at(event.position());
    const PressRole role = press_role(hit);
    // Other buttons are kept from the scene on the frame, but leave held_ as it was.
    if (event.button() != Qt::LeftButton) return role != PressRole::Client;
    switch (role) {
        // Remembered so that a press begun in the scene and released over the close button goes to
        // the scene and closes nothing.
        case PressRole::Client: held_ = Held::Client; return false;
        case PressRole::Move:
            // The window manager's move starts with the first motion, without a threshold: it
            // would take the pointer at the press and swallow the second press of a double-click.
            held_ = Held::MoveOnMotion;
            return true;
        case PressRole::Button: held_ = Held::Button; return true;
        case PressRole::Resize:
            held_ = Held::Resize;
            window_.startSystemResize(qt_edges(resize_edges(hit)));
            return true;
    }
    return false;
}

bool CaptionPointer::double_clicked(const QMouseEvent& event) {
    const HitCode hit = hit_at(event.position());
    if (press_role(hit) == PressRole::Client) return false;
    if (event.button() == Qt::LeftButton) {
        // Drops the hold of the second press: the next motion starts no move, and the release does
        // not act on a caption button again.
        held_ = Held::None;
        perform(caption_double_click(hit, maximized()));
    }
    return true;
}

bool CaptionPointer::released(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) return press_role(hit_at(event.position())) != PressRole::Client;
    // Taken and cleared before anything is performed, so the action runs with no press held and
    // the result below rests on the local copy.
    const Held held = held_;
    held_ = Held::None;
    // A release after a press the frame took: only a caption button under it acts.
    if (held == Held::Button) perform(caption_button_release(hit_at(event.position()), maximized()));
    // The scene gets the release only if it got the press, or if no press is held, as after a
    // double-click.
    return held != Held::None && held != Held::Client;
}

void CaptionPointer::left() {
    // No motion arrives once the pointer is outside, so the highlight and the band cursor have to
    // be cleared here.
    host_.set_hovered_caption_button(static_cast<int>(CaptionButton::None));
    show_cursor(ResizeCursor::None);
}

void CaptionPointer::perform(FrameAction action) {
    switch (action) {
        // Minimised from maximised, the window comes back maximised, as on Windows.
        case FrameAction::Minimize: window_.setWindowStates(window_.windowStates() | Qt::WindowMinimized); break;
        case FrameAction::Maximize: window_.showMaximized(); break;
        case FrameAction::Restore: window_.showNormal(); break;
        case FrameAction::Close: close_(); break;
        case FrameAction::None: break;
    }
}

// The band's shape over whatever the scene asks for, and the scene's own back when leaving it.
void CaptionPointer::show_cursor(ResizeCursor cursor) {
    if (cursor == cursor_) return;
    // Qt keeps override cursors on a stack. Going from Horizontal to FallingDiagonal removes one
    // and adds one, so this object never has more than one there.
    if (cursor_ != ResizeCursor::None) QGuiApplication::restoreOverrideCursor();
    if (cursor != ResizeCursor::None) QGuiApplication::setOverrideCursor(QCursor(qt_cursor(cursor)));
    cursor_ = cursor;
}

}  // namespace ostrel
