#pragma once
// The world map's node markers: one layer made from the delegate for each row of the node model,
// in row order (later rows above earlier ones), on the item that holds this one (the map's plane
// of marks), as a Repeater's delegates lie beside it.
//
// The layers come in sets, each in an item of its own: the set shown, lying on the plane, and a
// few hidden ones, off the window, that keep the layers of recent changes. A re-clustered map of thousands of markers needs thousands of layers at once; making
// them, or moving them onto the plane, in one go would hold the window for a large fraction of
// a second, and the frame after would make and drop the scene graph's nodes of every one. So
// a large change is built in a hidden set, over several turns of the event loop of a few
// milliseconds each, while the set shown stays on screen: a set that already holds the new rows
// serves as it is; otherwise the one shown longest ago (or a new one) is given the rows, slot by
// slot, each slot the roles that differ, and layers are made for the slots it lacks. Once every
// row has its layer, the two sets trade places in one step, before any frame can show a part
// of the new one.
//
// Changes small enough to cost no more than a frame's share are made in the set shown at once,
// so the layers follow the model within the call that changed it, as a Repeater's do. A larger
// one, even one that a hidden set already holds, is shown on a turn of its own.

#include <QAbstractItemModel>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ostrel {

class MarksPlane;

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
    // Layers made, given new rows or taken away in one go, at most: a larger change is built
    // over several turns and shown on a turn of its own.
    static constexpr std::size_t AT_ONCE = 32;
    // The time one turn of making layers may take.
    static constexpr int TURN_MS = 8;
    // Sets of layers at most, the one shown included.
    static constexpr std::size_t SETS_KEPT = 3;
    // Layers kept in the hidden sets; the rest are deleted, a few per turn.
    static constexpr std::size_t SPARE_KEPT = 4096;
    static constexpr std::size_t DELETED_PER_TURN = 200;

    explicit MapNodeLayers(QQuickItem* parent = nullptr);
    ~MapNodeLayers() override;

    QAbstractItemModel* model() const { return model_; }
    void set_model(QAbstractItemModel* model);
    QQmlComponent* delegate() const { return delegate_; }
    void set_delegate(QQmlComponent* delegate);
    int count() const { return shown_ != nullptr ? static_cast<int>(shown_->used) : 0; }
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
    // Layers lying in one item on the plane: slot i shows row i while i < used; the slots past
    // that are hidden, kept for a later change.
    struct Set {
        QQuickItem* holder = nullptr;
        std::vector<Layer> layers;
        std::size_t used = 0;
        std::uint64_t shown_at = 0;  // when it was last shown, counted in changes shown
    };

    void read_roles();
    Row read_row(int row) const;
    // Which roles, in the order of the role ids, a layer made from the delegate takes.
    const std::vector<bool>& roles_taken_by(const QObject* layer);
    void give_row(QQuickItem* item, const Row& before, const Row& row);
    // Takes the model's rows as the rows to show and plans how to show them.
    void rows_changed();
    void plan();
    // The slots of `set` that must change to show rows_.
    std::size_t changes_needed(const Set& set) const;
    // The hidden set the rows are built in: one that holds them, a new one, or the one shown
    // longest ago.
    Set* set_to_build();
    Set* new_set();
    // Brings `set` to rows_ slot by slot, from `next_slot_`, until done or `deadline_ns` passed
    // (none: to the end); true once done.
    bool build(Set& set, qint64 deadline_ns);
    void fill_slot(Set& set, std::size_t slot);
    void show_layer(Set& set, std::size_t slot, bool shown);
    void next_turn();
    void swap_in();
    void show_set(Set& set, bool shown);
    // The plane of marks this lies on, or null.
    MarksPlane* marks_plane() const;
    // Hidden sets beyond what is kept lose their last layers, `count` at most.
    void delete_spares(std::size_t count);
    std::size_t spare_layers() const;
    QQuickItem* make_layer(const Row& row, QQuickItem* holder, std::size_t slot);
    void drop_all();

    QPointer<QAbstractItemModel> model_;
    QPointer<QQmlComponent> delegate_;
    std::vector<int> role_ids_;
    std::vector<QByteArray> role_names_;
    std::vector<bool> roles_taken_;

    std::vector<Row> rows_;                   // the rows to show
    std::vector<std::unique_ptr<Set>> sets_;  // every set, the shown one included
    Set* shown_ = nullptr;                    // the set on screen, null before the first rows
    Set* building_ = nullptr;                 // the hidden set being brought to rows_
    std::size_t next_slot_ = 0;               // the first slot of building_ not yet checked
    std::uint64_t changes_shown_ = 0;
    QTimer turn_;
    bool swap_pending_ = false;  // the layers for the rows are being made, or made and not shown
    bool built_ = false;         // building_ holds the rows
    bool complete_ = false;
};

}  // namespace ostrel
