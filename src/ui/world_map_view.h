#pragma once
// The world map's view and hover state as a QML object: one per WorldMap. It holds the view
// the canvas shows, takes the pointer and button actions, paces its reports with two timers
// and names the marker under the pointer. Exit ids travel as decimal text.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <tuple>

#include "map_view/map_hover.h"
#include "map_view/map_navigation.h"

namespace ostrel {

class WorldMapView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double view_x READ view_x NOTIFY view_moved)
    Q_PROPERTY(double view_y READ view_y NOTIFY view_moved)
    Q_PROPERTY(double view_width READ view_width NOTIFY view_moved)
    Q_PROPERTY(double view_height READ view_height NOTIFY view_moved)
    Q_PROPERTY(double canvas_width READ canvas_width WRITE set_canvas_width NOTIFY view_moved)
    Q_PROPERTY(double canvas_height READ canvas_height WRITE set_canvas_height NOTIFY view_moved)
    Q_PROPERTY(bool laid_out READ laid_out NOTIFY timers_changed)
    Q_PROPERTY(bool view_dirty READ view_dirty NOTIFY timers_changed)
    Q_PROPERTY(QString hovered_exit_id READ hovered_exit_id NOTIFY hover_changed)
    Q_PROPERTY(QString hovered_title READ hovered_title NOTIFY hover_changed)
    Q_PROPERTY(QString hovered_subtitle READ hovered_subtitle NOTIFY hover_changed)

public:
    using ViewValues = std::tuple<float, float, float, double, double>;

    explicit WorldMapView(QObject* parent = nullptr);

    double view_x() const { return nav_.state().view_x; }
    double view_y() const { return nav_.state().view_y; }
    double view_width() const { return nav_.state().view_width; }
    double view_height() const { return nav_.view_height(); }
    double canvas_width() const { return nav_.state().canvas_width; }
    double canvas_height() const { return nav_.state().canvas_height; }
    void set_canvas_width(double width);
    void set_canvas_height(double height);
    bool laid_out() const { return nav_.laid_out(); }
    bool view_dirty() const { return nav_.view_dirty(); }
    QString hovered_exit_id() const;
    QString hovered_title() const { return QString::fromStdString(hover_.title); }
    QString hovered_subtitle() const { return QString::fromStdString(hover_.subtitle); }

    // The start-up hook, run once the host has bound the map.
    Q_INVOKABLE void start();
    Q_INVOKABLE void press(double mouse_x, double mouse_y);
    Q_INVOKABLE void drag_to(double mouse_x, double mouse_y);
    // False when the map does not use the wheel step, which then goes on to the items below.
    Q_INVOKABLE bool wheel(double delta_y, double mouse_x, double mouse_y);
    Q_INVOKABLE void zoom_in();
    Q_INVOKABLE void zoom_out();
    Q_INVOKABLE void world_map_fit();
    // The pointer entered or left a node marker. An id that is not a decimal exit id is ignored.
    Q_INVOKABLE void hover_entered(const QString& exit_id, const QString& title, const QString& subtitle);
    Q_INVOKABLE void hover_left(const QString& exit_id);
    // The upper and lower 32 bits of the exit id a text names (ui/exit_id_text.h); NaN for a
    // text that names no exit.
    Q_INVOKABLE double exit_id_high_of(const QString& exit_id) const;
    Q_INVOKABLE double exit_id_low_of(const QString& exit_id) const;

signals:
    void view_moved();
    void timers_changed();
    void hover_changed();
    void view_changed(float x, float y, float width, float height, float pixel_width, float pixel_height);
    void view_settled(float x, float y, float width, float height, float pixel_width, float pixel_height);
    void zoom_changed(float zoom);

private:
    // Runs a navigation step, then tells QML what moved and arms the timer for the next tick.
    template <class Step>
    void step(Step&& run);
    void set_canvas_size(double width, double height);
    void notify_view_moved();
    void run_timers();
    void arm_timer();

    QElapsedTimer clock_;
    QTimer timer_;
    WorldMapNavigation nav_;
    MapHover hover_;
    ViewValues notified_view_{0.0f, 0.0f, 1.0f, 0.0, 0.0};
    bool change_handlers_queued_ = false;
};

}  // namespace ostrel
