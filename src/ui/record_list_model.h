#pragma once
// A list model of plain records, updated in place: rows that stay equal are not touched,
// so views keep their scroll position and equal rows re-evaluate nothing.

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace ostrel {

// The signal every RecordListModel sends once a set_rows has finished: a view that takes the
// rows as a whole (the map's markers) reads them once then, not at each of the steps before.
class RecordListModelBase : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

signals:
    void rows_set();
};

template <class Record>
class RecordListModel : public RecordListModelBase {
public:
    // One role of the model: its name in QML and how it reads a record.
    struct Role {
        QByteArray name;
        std::function<QVariant(const Record&)> read;
    };

    // How the model's views keep their delegates: one per row on screen (a list view), or one
    // per row (a repeater), which then walks every one of them for each signal.
    enum class Delegates { per_visible_row, per_row };

    RecordListModel(std::vector<Role> roles, Delegates delegates, QObject* parent = nullptr)
        : RecordListModelBase(parent), roles_(std::move(roles)), delegates_(delegates) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const int r = role - Qt::UserRole;
        if (!index.isValid() || index.row() < 0 || index.row() >= rowCount() || r < 0 ||
            r >= static_cast<int>(roles_.size())) {
            return {};
        }
        return roles_[static_cast<std::size_t>(r)].read(rows_[static_cast<std::size_t>(index.row())]);
    }

    QHash<int, QByteArray> roleNames() const override {
        QHash<int, QByteArray> names;
        for (std::size_t i = 0; i < roles_.size(); ++i) names.insert(Qt::UserRole + static_cast<int>(i), roles_[i].name);
        return names;
    }

    const std::vector<Record>& rows() const { return rows_; }

    // Brings the model to the given rows with few changes: the common head and tail stay; in
    // the middle, rows equal to a row a little further on in the other list are kept and the
    // rows before it inserted or removed, and the rest rewritten in place. So a row that comes
    // or goes among equal ones moves no other row (a re-clustered map keeps the markers that
    // did not change), and neighbouring rewrites go out as one range. A view with a delegate
    // per row walks them all once per signal, though: where those walks would cost more than
    // rewriting the whole middle, the middle is rewritten in one range and the rows it gains or
    // loses go in one insertion or removal at its end. Returns whether anything changed.
    bool set_rows(std::vector<Record> next) {
        const std::size_t old_n = rows_.size();
        const std::size_t new_n = next.size();
        std::size_t head = 0;
        while (head < old_n && head < new_n && rows_[head] == next[head]) ++head;
        std::size_t tail = 0;
        while (tail < old_n - head && tail < new_n - head &&
               rows_[old_n - 1 - tail] == next[new_n - 1 - tail]) {
            ++tail;
        }
        const Middle middle{head, old_n - head - tail, new_n - head - tail};
        if (middle.old_count == 0 && middle.new_count == 0) return false;

        std::vector<Step> steps = diff_steps(rows_, next, middle);
        if (delegates_ == Delegates::per_row) {
            const std::size_t delegates = std::max(old_n, new_n);
            std::vector<Step> span = span_steps(middle);
            if (signal_count(steps) * delegates > view_cost(span, delegates)) steps = std::move(span);
        }
        apply(steps, next, head);
        emit rows_set();
        return true;
    }

    void clear() { set_rows({}); }

private:
    // How far to look for a row equal to the other list's next one.
    static constexpr std::size_t LOOK_AHEAD = 32;
    // What a view with a delegate per row pays, counted in visits of one delegate
    // (as measured on the map's markers): re-reading a rewritten row's roles costs about as
    // much as 128 visits, making a delegate for a new row about 1024.
    static constexpr std::size_t REWRITE_COST = 128;
    static constexpr std::size_t MAKE_COST = 1024;

    // The rows between the common head and tail: they start at `first` in both lists.
    struct Middle {
        std::size_t first = 0;
        std::size_t old_count = 0;
        std::size_t new_count = 0;
    };

    enum class StepKind { keep, rewrite, insert, remove };
    // `count` rows from the place the steps before it have reached: kept, rewritten with the
    // next rows, inserted from them, or removed.
    struct Step {
        StepKind kind;
        std::size_t count;
    };

    static void add_step(std::vector<Step>& steps, StepKind kind, std::size_t count) {
        if (count == 0) return;
        if (!steps.empty() && steps.back().kind == kind) {
            steps.back().count += count;
        } else {
            steps.push_back({kind, count});
        }
    }

    // The steps that keep every middle row equal to one a little further on in the other list.
    static std::vector<Step> diff_steps(const std::vector<Record>& old, const std::vector<Record>& next,
                                        const Middle& middle) {
        std::vector<Step> steps;
        std::size_t o = middle.first, j = middle.first;
        const std::size_t old_end = middle.first + middle.old_count;
        const std::size_t new_end = middle.first + middle.new_count;
        while (o < old_end || j < new_end) {
            if (o == old_end) {
                add_step(steps, StepKind::insert, new_end - j);
                break;
            }
            if (j == new_end) {
                add_step(steps, StepKind::remove, old_end - o);
                break;
            }
            if (old[o] == next[j]) {
                add_step(steps, StepKind::keep, 1);
                ++o, ++j;
                continue;
            }
            if (const Shift shift = shift_to_match(old, o, old_end - o, next, j, new_end - j); shift.count != 0) {
                add_step(steps, shift.insert ? StepKind::insert : StepKind::remove, shift.count);
                (shift.insert ? j : o) += shift.count;
                continue;
            }
            add_step(steps, StepKind::rewrite, 1);
            ++o, ++j;
        }
        return steps;
    }

    // The whole middle rewritten, then what it gains or loses inserted or removed at its end.
    static std::vector<Step> span_steps(const Middle& middle) {
        std::vector<Step> steps;
        const std::size_t common = std::min(middle.old_count, middle.new_count);
        add_step(steps, StepKind::rewrite, common);
        add_step(steps, StepKind::insert, middle.new_count - common);
        add_step(steps, StepKind::remove, middle.old_count - common);
        return steps;
    }

    static std::size_t signal_count(const std::vector<Step>& steps) {
        return static_cast<std::size_t>(std::count_if(steps.begin(), steps.end(),
                                                      [](const Step& s) { return s.kind != StepKind::keep; }));
    }

    static std::size_t view_cost(const std::vector<Step>& steps, std::size_t delegates) {
        std::size_t cost = signal_count(steps) * delegates;
        for (const Step& s : steps) {
            if (s.kind == StepKind::rewrite) cost += s.count * REWRITE_COST;
            if (s.kind == StepKind::insert) cost += s.count * MAKE_COST;
        }
        return cost;
    }

    // Carries the steps out from row `at` on, one signal per step that changes rows. The rows
    // before `at` are final then, so next[at] is always the row that belongs there.
    void apply(const std::vector<Step>& steps, std::vector<Record>& next, std::size_t at) {
        const auto from = [&](std::size_t offset) { return next.begin() + static_cast<std::ptrdiff_t>(offset); };
        for (const Step& s : steps) {
            const int first = static_cast<int>(at);
            const int last = static_cast<int>(at + s.count) - 1;
            switch (s.kind) {
            case StepKind::keep:
                at += s.count;
                break;
            case StepKind::rewrite:
                std::move(from(at), from(at + s.count), rows_.begin() + first);
                emit dataChanged(index(first), index(last));
                at += s.count;
                break;
            case StepKind::insert:
                beginInsertRows(QModelIndex(), first, last);
                rows_.insert(rows_.begin() + first, std::make_move_iterator(from(at)),
                             std::make_move_iterator(from(at + s.count)));
                endInsertRows();
                at += s.count;
                break;
            case StepKind::remove:
                beginRemoveRows(QModelIndex(), first, last);
                rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
                endRemoveRows();
                break;
            }
        }
    }

    struct Shift {
        std::size_t count = 0;  // 0: no match within the look-ahead
        bool insert = false;    // count new rows come first; else count old rows go first
    };

    // The smallest count (1 to LOOK_AHEAD) for which the old row at `at` equals next[j + count]
    // or old[at + count] equals next[j].
    static Shift shift_to_match(const std::vector<Record>& old, std::size_t at, std::size_t old_left,
                                const std::vector<Record>& next, std::size_t j, std::size_t new_left) {
        for (std::size_t k = 1; k <= LOOK_AHEAD; ++k) {
            if (k < new_left && old[at] == next[j + k]) return {k, true};
            if (k < old_left && old[at + k] == next[j]) return {k, false};
        }
        return {};
    }

    std::vector<Role> roles_;
    Delegates delegates_;
    std::vector<Record> rows_;
};

}  // namespace ostrel
