#pragma once
// A node marker of the world map (ui/MapNodeLayer.qml): its state, the geometry of its parts and
// its wiring, kept here rather than in script bindings and handlers.
//
// A 10,000-exit map keeps several thousand markers alive (the set shown and the sets kept
// aside, MapNodeLayers). Each script binding, handler and function of a marker lives on the
// script heap, whose collector (not incremental in Qt 6.4) marks every live object in one
// go: at about fifty objects a marker a collection held the window for 50 to 80 ms. Here a
// marker keeps a handful: its parts are made and placed from C++, and only what must be
// written in QML (the parts' looks, the accessible label) stays there.
//
// The layer's parts are found by their object names when it is complete: the four conditional
// parts "current_exit_ring", "map_node_marker", "pending_node_marker" and "cluster_dot", each
// declared inactive (the layer switches them), and the touch area "map_node_touch", a
// MouseArea.

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/map_node_geometry.h"
#include "ui/marks_plane_item.h"

namespace ostrel {

class ConditionalPart;

// When each conditional part of a marker exists.
bool current_exit_highlight_shown(bool is_current);
bool map_node_marker_shown(bool is_pending);
bool pending_node_marker_shown(bool is_pending);
bool cluster_dot_shown(int count, bool is_current);

// The base is named with its namespace: Qt 6.4's type registrar finds it only so.
class MapNodeLayerItem : public ostrel::MapNodeLayerBase {
    Q_OBJECT
    QML_ELEMENT
    // The WorldMap the marker lies on: current_exit_high/low and pending_exit_high/low (the
    // ids' 32-bit halves, NaN for none), busy, choose_exit(exit_id), hover_entered(exit_id,
    // title, subtitle, marker) and hover_left(exit_id, marker).
    Q_PROPERTY(QQuickItem* map READ map WRITE set_map NOTIFY map_changed)
    // The map_nodes row: exit_id (decimal text) and its upper and lower 32 bits, kind, count,
    // title, subtitle.
    Q_PROPERTY(QString exit_id READ exit_id WRITE set_exit_id NOTIFY row_changed)
    Q_PROPERTY(int exit_id_high READ exit_id_high WRITE set_exit_id_high NOTIFY row_changed)
    Q_PROPERTY(int exit_id_low READ exit_id_low WRITE set_exit_id_low NOTIFY row_changed)
    Q_PROPERTY(int kind READ kind WRITE set_kind NOTIFY row_changed)
    Q_PROPERTY(int count READ count WRITE set_count NOTIFY row_changed)
    Q_PROPERTY(QString title READ title WRITE set_title NOTIFY row_changed)
    Q_PROPERTY(QString subtitle READ subtitle WRITE set_subtitle NOTIFY row_changed)
    Q_PROPERTY(bool is_current READ is_current NOTIFY state_changed)
    Q_PROPERTY(bool is_pending READ is_pending NOTIFY state_changed)
    Q_PROPERTY(double marker_size READ marker_size NOTIFY state_changed)

public:
    explicit MapNodeLayerItem(QQuickItem* parent = nullptr);
    ~MapNodeLayerItem() override;

    QQuickItem* map() const { return map_; }
    void set_map(QQuickItem* map);
    QString exit_id() const { return exit_id_; }
    void set_exit_id(const QString& value);
    int exit_id_high() const { return exit_id_high_; }
    void set_exit_id_high(int value);
    int exit_id_low() const { return exit_id_low_; }
    void set_exit_id_low(int value);
    int kind() const { return kind_; }
    void set_kind(int value);
    int count() const { return count_; }
    void set_count(int value);
    QString title() const { return title_; }
    void set_title(const QString& value);
    QString subtitle() const { return subtitle_; }
    void set_subtitle(const QString& value);

    bool is_current() const { return is_current_; }
    bool is_pending() const { return is_pending_; }
    double marker_size() const { return node_marker_size(is_current_, hovered_); }

    // The touch area's click and accessible action: chooses the exit unless the map is busy.
    Q_INVOKABLE void click();

signals:
    void map_changed();
    void row_changed();
    void state_changed();

protected:
    void componentComplete() override;

private slots:
    // Reads the map's current and pending exits and busy state again.
    void follow_map();
    // Runs when the touch area's hover state changed.
    void follow_hover();
    // Runs on the next turn of the event loop after a hover change.
    void track_hover();
    void place_parts();

private:
    void find_parts();
    // Shows the parts whose conditions hold and drops the others.
    void update_parts();
    bool map_number_is(const char* property, int value) const;

    QPointer<QQuickItem> map_;
    QString exit_id_;
    int exit_id_high_ = 0;
    int exit_id_low_ = 0;
    int kind_ = 0;
    int count_ = 0;
    QString title_;
    QString subtitle_;

    bool is_current_ = false;
    bool is_pending_ = false;
    bool hovered_ = false;
    // The hover state the tracker last saw; the state at creation is only recorded.
    bool seen_hovered_ = false;
    bool hover_tracked_ = false;  // a look at the hover state is due on the next turn
    bool complete_ = false;

    ConditionalPart* ring_ = nullptr;
    ConditionalPart* marker_ = nullptr;
    ConditionalPart* pending_marker_ = nullptr;
    ConditionalPart* cluster_dot_ = nullptr;
    QQuickItem* touch_ = nullptr;
};

}  // namespace ostrel
