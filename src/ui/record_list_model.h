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

template <class Record>
class RecordListModel : public QAbstractListModel {
public:
    // One role of the model: its name in QML and how it reads a record.
    struct Role {
        QByteArray name;
        std::function<QVariant(const Record&)> read;
    };

    RecordListModel(std::vector<Role> roles, QObject* parent = nullptr)
        : QAbstractListModel(parent), roles_(std::move(roles)) {}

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
    // did not change), and neighbouring rewrites go out as one range: a view walks its
    // delegates once per signal. Returns whether anything changed.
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
        std::size_t old_left = old_n - head - tail;  // old rows not yet walked, from `at` on
        const std::size_t new_end = new_n - tail;
        if (old_left == 0 && new_end == head) return false;

        std::size_t at = head;  // rows before it are final; next[j] belongs there
        std::size_t j = head;
        std::size_t run_start = 0, run_length = 0;  // rewritten rows not yet announced
        const auto announce = [&] {
            if (run_length == 0) return;
            emit dataChanged(index(static_cast<int>(run_start)), index(static_cast<int>(run_start + run_length - 1)));
            run_length = 0;
        };
        const auto insert = [&](std::size_t count) {
            announce();
            beginInsertRows(QModelIndex(), static_cast<int>(at), static_cast<int>(at + count) - 1);
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at),
                         std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(j)),
                         std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(j + count)));
            endInsertRows();
            at += count;
            j += count;
        };
        const auto remove = [&](std::size_t count) {
            announce();
            beginRemoveRows(QModelIndex(), static_cast<int>(at), static_cast<int>(at + count) - 1);
            rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(at),
                        rows_.begin() + static_cast<std::ptrdiff_t>(at + count));
            endRemoveRows();
            old_left -= count;
        };
        while (j < new_end || old_left > 0) {
            if (old_left == 0) {
                insert(new_end - j);
                break;
            }
            if (j == new_end) {
                remove(old_left);
                break;
            }
            if (rows_[at] == next[j]) {
                announce();
                ++at, ++j, --old_left;
                continue;
            }
            if (const Shift shift = shift_to_match(rows_, at, old_left, next, j, new_end - j); shift.count != 0) {
                if (shift.insert) {
                    insert(shift.count);
                } else {
                    remove(shift.count);
                }
                continue;
            }
            rows_[at] = next[j];
            if (run_length == 0) run_start = at;
            ++run_length;
            ++at, ++j, --old_left;
        }
        announce();
        return true;
    }

    void clear() { set_rows({}); }

private:
    // How far to look for a row equal to the other list's next one.
    static constexpr std::size_t LOOK_AHEAD = 32;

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
    std::vector<Record> rows_;
};

}  // namespace ostrel
