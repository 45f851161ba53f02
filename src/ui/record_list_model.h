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

    // Brings the model to the given rows with the fewest changes: the common head and tail
    // stay, the middle is rewritten where rows differ and the rest inserted or removed.
    // Returns whether anything changed.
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
        const std::size_t old_mid = old_n - head - tail;
        const std::size_t new_mid = new_n - head - tail;
        if (old_mid == 0 && new_mid == 0) return false;

        // Neighbouring rewritten rows go out as one range: a view walks its delegates once per
        // signal, so a signal per row would cost rows x delegates when most rows change.
        const std::size_t common = std::min(old_mid, new_mid);
        std::size_t run_start = head;
        bool in_run = false;
        for (std::size_t i = head; i <= head + common; ++i) {
            const bool differs = i < head + common && !(rows_[i] == next[i]);
            if (differs) {
                rows_[i] = next[i];
                if (!in_run) run_start = i;
                in_run = true;
            } else if (in_run) {
                emit dataChanged(index(static_cast<int>(run_start)), index(static_cast<int>(i - 1)));
                in_run = false;
            }
        }
        if (new_mid > old_mid) {
            const int first = static_cast<int>(head + common);
            beginInsertRows(QModelIndex(), first, first + static_cast<int>(new_mid - old_mid) - 1);
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(head + common),
                         std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(head + common)),
                         std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(head + new_mid)));
            endInsertRows();
        } else if (old_mid > new_mid) {
            const int first = static_cast<int>(head + common);
            beginRemoveRows(QModelIndex(), first, first + static_cast<int>(old_mid - new_mid) - 1);
            rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(head + common),
                        rows_.begin() + static_cast<std::ptrdiff_t>(head + old_mid));
            endRemoveRows();
        }
        return true;
    }

    void clear() { set_rows({}); }

private:
    std::vector<Role> roles_;
    std::vector<Record> rows_;
};

}  // namespace ostrel
