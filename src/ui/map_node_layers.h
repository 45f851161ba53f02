#pragma once
// The world map's node markers: one layer made from the delegate for each row of the node model,
// in row order (later rows above earlier ones), lying on the item that holds this one (the
// map's plane of marks), as a Repeater's delegates lie beside it.
//
// A re-clustered map of thousands of markers can need a thousand new layers at once; making
// them in one go would hold the window for a large fraction of a second. So the layers a change
// needs beyond a few are made over several turns of the event loop, each a few milliseconds,
// outside the window, while the layers shown so far stay on screen; once every layer of the new
// rows exists, the new set takes the old one's place in one step, before any frame can show a
// part of it. A layer whose row is still among the new rows stays as it is; the layers a change
// leaves over are kept aside and given the rows of a later change, which costs much less than
// making a layer.
//
// Changes small enough to cost no more than a frame's share are made at once, so the layers
// follow the model within the call that changed it, as a Repeater's do. A larger one, even one
// that only needs spare layers that already hold its rows, is shown on a turn of its own: a
// thousand layers entering and leaving the plane are a turn's work by themselves.

#include <QAbstractItemModel>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstddef>
#include <vector>

namespace ostrel {

class MapNodeLayers : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel* model READ model WRITE set_model NOTIFY model_changed)
    // The layer of one row. As a view's delegate, it receives each role it has a property of
    // that name for (its required properties), and a layer given another row the roles that differ.
    Q_PROPERTY(QQmlComponent* delegate READ delegate WRITE set_delegate NOTIFY delegate_changed)
    // The layers shown.
    Q_PROPERTY(int count READ count NOTIFY count_changed)
    // New layers are being made for the model's latest rows; the old ones are still shown.
    Q_PROPERTY(bool building READ building NOTIFY building_changed)

public:
    // Layers made, given new rows, shown or taken away in one go, at most: a larger change is
    // built over several turns and shown on a turn of its own.
    static constexpr std::size_t AT_ONCE = 32;
    // The time one turn of making layers may take.
    static constexpr int TURN_MS = 8;
    // Left-over layers kept for later changes; the rest are deleted, a few per turn.
    static constexpr std::size_t SPARE_KEPT = 4096;
    static constexpr std::size_t DELETED_PER_TURN = 200;

    explicit MapNodeLayers(QQuickItem* parent = nullptr);
    ~MapNodeLayers() override;

    QAbstractItemModel* model() const { return model_; }
    void set_model(QAbstractItemModel* model);
    QQmlComponent* delegate() const { return delegate_; }
    void set_delegate(QQmlComponent* delegate);
    int count() const { return static_cast<int>(shown_.size()); }
    bool building() const { return swap_pending_; }

    // The layer shown for row `index`, or null.
    Q_INVOKABLE QQuickItem* itemAt(int index) const;

signals:
    void model_changed();
    void delegate_changed();
    void count_changed();
    void building_changed();

protected:
    void componentComplete() override;

private:
    // One row's role values, in the order of the role ids, and their hash.
    struct Row {
        std::vector<QVariant> values;
        std::size_t hash = 0;
        bool operator==(const Row& o) const { return hash == o.hash && values == o.values; }
    };
    struct Layer {
        Row row;
        QQuickItem* item = nullptr;
    };

    void read_roles();
    Row read_row(int row) const;
    // Which roles, in the order of the role ids, a layer made from the delegate takes.
    const std::vector<bool>& roles_taken_by(const QObject* layer);
    void give_row(QQuickItem* item, const Row& before, const Row& row);
    // Takes the model's rows as the rows to show and plans the layers for them.
    void rows_changed();
    void plan();
    void build_one(std::size_t row);
    void build_until(qint64 deadline_ns);
    void next_turn();
    void swap_in();
    void delete_spares(std::size_t count);
    QQuickItem* make_layer(const Row& row);
    void drop_all();

    QPointer<QAbstractItemModel> model_;
    QPointer<QQmlComponent> delegate_;
    std::vector<int> role_ids_;
    std::vector<QByteArray> role_names_;
    std::vector<bool> roles_taken_;

    std::vector<Row> rows_;              // the rows to show
    std::vector<Layer> shown_;           // the layers on the plane, in row order
    std::vector<QQuickItem*> ready_;     // per row to show: its layer, shown or made aside, or null
    std::vector<std::size_t> to_build_;  // the rows still without a layer
    std::vector<Layer> spare_;           // layers made aside and not (or no longer) needed
    QTimer turn_;
    bool swap_pending_ = false;  // the layers for the rows are being made, or made and not shown
    bool complete_ = false;
};

}  // namespace ostrel
