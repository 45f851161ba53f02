#pragma once
// The pointer on the Linux stand-in's frameless window. The same caption strip, caption buttons
// and resize bands as the Win32 frame's hit test (caption_actions.h), carried out through the
// toolkit: the window manager's own move and resize, the window's states, the hovered button
// written to MainWindow as the Win32 frame writes it.

#include <QObject>

#include <functional>

#include "win32_frame/caption_actions.h"

class QMouseEvent;
class QPointF;
class QQuickWindow;

namespace ostrel {

class FrameHost;

class CaptionPointer final : public QObject {
public:
    // Watches the window's pointer events as a child of the window; `close` is the frame's close
    // action. The host outlives it.
    CaptionPointer(QQuickWindow& window, FrameHost& host, std::function<void()> close);
    ~CaptionPointer() override;

    // Showing the QML window drops the maximised state it was given before: the first exposure
    // after this asks for it once more, as the Win32 frame's one-shot maximise does.
    void maximize_when_exposed() { maximize_pending_ = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the last press of the left button started.
    enum class Held { None, Client, MoveOnMotion, Resize, Button };

    bool maximized() const;
    HitCode hit_at(const QPointF& position) const;
    bool moved(const QMouseEvent& event);
    bool pressed(const QMouseEvent& event);
    bool double_clicked(const QMouseEvent& event);
    bool released(const QMouseEvent& event);
    void left();
    void perform(FrameAction action);
    void show_cursor(ResizeCursor cursor);

    QQuickWindow& window_;
    FrameHost& host_;
    std::function<void()> close_;
    Held held_ = Held::None;
    ResizeCursor cursor_ = ResizeCursor::None;
    bool maximize_pending_ = false;
};

}  // namespace ostrel
