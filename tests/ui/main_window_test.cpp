#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <type_traits>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ui/exit_id_text.h"
#include "ui/main_window.h"

namespace ostrel {
namespace {

// Over every property type: a write of an equal value notifies nothing; a different value
// notifies once.
TEST(MainWindowProperties, EqualWritesNotifyNothing) {
    MainWindow w;
    QSignalSpy busy(&w, &MainWindow::busy_changed);
    QSignalSpy screen(&w, &MainWindow::current_screen_changed);
    QSignalSpy count(&w, &MainWindow::total_count_changed);
    QSignalSpy exit_id(&w, &MainWindow::current_exit_id_changed);
    QSignalSpy text(&w, &MainWindow::notice_text_changed);
    QSignalSpy x(&w, &MainWindow::entry_x_changed);
    QSignalSpy image(&w, &MainWindow::map_image_changed);
    QSignalSpy kind(&w, &MainWindow::kind_filter_changed);

    w.set_busy(false);
    w.set_current_screen(Screen::SignIn);
    w.set_total_count(0);
    w.set_current_exit_id(std::nullopt);
    w.set_notice_text(QString());
    w.set_entry_x(0.0f);
    w.set_entry_x(-0.0f);  // 0.0 equals -0.0
    w.set_map_image(QImage());
    w.set_kind_filter_value(-1);
    for (QSignalSpy* spy : {&busy, &screen, &count, &exit_id, &text, &x, &image, &kind}) EXPECT_EQ(spy->count(), 0);

    w.set_busy(true);
    w.set_current_screen(Screen::Tunnel);
    w.set_total_count(7);
    w.set_current_exit_id(std::int64_t{1} << 40);
    w.set_notice_text(QStringLiteral("hello"));
    w.set_entry_x(0.5f);
    w.set_kind_filter_value(2);
    for (QSignalSpy* spy : {&busy, &screen, &count, &exit_id, &text, &x, &kind}) EXPECT_EQ(spy->count(), 1);
    EXPECT_EQ(w.current_exit_id(), std::int64_t{1} << 40);  // 64-bit ids are kept whole

    // Texts compare by content: a separately built equal text changes nothing.
    w.set_notice_text(QString::fromUtf8("hel") + QString::fromUtf8("lo"));
    EXPECT_EQ(text.count(), 1);

    // NaN equals nothing, itself included: every NaN write notifies.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    w.set_entry_x(nan);
    w.set_entry_x(nan);
    EXPECT_EQ(x.count(), 3);
}

TEST(MainWindowProperties, ImagesCompareByTheirSharedPixelStore) {
    MainWindow w;
    QSignalSpy spy(&w, &MainWindow::map_image_changed);
    QImage a(4, 4, QImage::Format_RGBA8888_Premultiplied);
    a.fill(Qt::red);
    w.set_map_image(a);
    EXPECT_EQ(spy.count(), 1);
    w.set_map_image(QImage(a));  // a copy shares the pixel store
    EXPECT_EQ(spy.count(), 1);
    w.set_map_image(a.copy());  // the same pixels built again: a different image
    EXPECT_EQ(spy.count(), 2);
}

TEST(MainWindowProperties, DefaultsAndComputedOutputs) {
    MainWindow w;
    EXPECT_EQ(w.current_screen(), Screen::SignIn);
    EXPECT_EQ(w.tunnel_state(), QStringLiteral("down"));
    EXPECT_EQ(w.tunnel_title(), QStringLiteral("TUNNEL DOWN"));
    EXPECT_TRUE(w.notice_is_warning());
    EXPECT_EQ(w.current_exit_id(), std::nullopt);
    EXPECT_EQ(w.pending_exit_id(), std::nullopt);
    EXPECT_EQ(w.kind_filter(), -1);
    EXPECT_EQ(w.map_image_width(), 1.0f);
    EXPECT_EQ(w.map_image_height(), 1.0f);
    EXPECT_EQ(w.status_pill_left(), 128.0f);
    EXPECT_EQ(w.status_pill_right(), 128.0f);
    EXPECT_EQ(w.account_button_width(), 0.0f);
    w.set_current_screen(Screen::ExitPicker);
    EXPECT_EQ(w.account_button_width(), 44.0f);
}

TEST(MainWindowProperties, FortyNinePublicProperties) {
    MainWindow w;
    const QMetaObject* meta = w.metaObject();
    EXPECT_EQ(meta->propertyCount() - meta->propertyOffset(), 49);
}

// Each property of the declaration list is a QML property of its own name and C++ type, with a
// writer and the `<name>_changed` signal as its notifier: a Q_PROPERTY line that is missing,
// misspelt, of another type or with another signal fails here by name. The two exit ids reach
// QML as read-only decimal text.
struct DeclaredProperty {
    const char* name;
    QMetaType qml_type;
    bool writable;
};

template <class T>
DeclaredProperty declared_property(const char* name) {
    if constexpr (std::is_same_v<T, std::optional<qint64>>) return {name, QMetaType::fromType<QString>(), false};
    else return {name, QMetaType::fromType<T>(), true};
}

TEST(MainWindowProperties, EachDeclaredPropertyHasItsQmlPropertyAndChangeSignal) {
    MainWindow w;
    const QMetaObject* meta = w.metaObject();
#define OSTREL_DECLARED(Type, name, initial) declared_property<Type>(#name),
    const DeclaredProperty declared[] = {OSTREL_MAIN_WINDOW_PROPERTIES(OSTREL_DECLARED)};
#undef OSTREL_DECLARED
    for (const DeclaredProperty& d : declared) {
        SCOPED_TRACE(d.name);
        const int index = meta->indexOfProperty(d.name);
        ASSERT_GE(index, meta->propertyOffset());
        const QMetaProperty property = meta->property(index);
        EXPECT_EQ(property.metaType(), d.qml_type);
        EXPECT_EQ(property.isWritable(), d.writable);
        ASSERT_TRUE(property.hasNotifySignal());
        EXPECT_EQ(property.notifySignal().name().toStdString(), std::string(d.name) + "_changed");
    }
}

TEST(MainWindowCallbacks, WithoutAHandlerNothingHappensAndWithOneItIsCalled) {
    MainWindow w;
    w.sign_in();  // no handler: nothing
    w.choose_exit(QStringLiteral("5"));
    std::vector<qint64> chosen;
    w.callbacks().choose_exit = [&](qint64 id) { chosen.push_back(id); };
    w.choose_exit(QStringLiteral("5000000000"));
    EXPECT_EQ(chosen, std::vector<qint64>{5000000000});
}

constexpr qint64 I64_MIN = std::numeric_limits<qint64>::min();
constexpr qint64 I64_MAX = std::numeric_limits<qint64>::max();

// Ids reach QML as text and come back as text: every signed 64-bit id survives the round
// trip exactly, also where a JavaScript number would round it (above 2^53).
TEST(ExitIdRoute, EveryIdReachesTheHandlerUnchanged) {
    const qint64 ids[] = {0, 1, -1, (qint64{1} << 31) + 1, (qint64{1} << 53) + 1, I64_MIN, I64_MAX, I64_MAX - 1};
    MainWindow w;
    std::vector<qint64> chosen;
    w.callbacks().choose_exit = [&](qint64 id) { chosen.push_back(id); };
    for (const qint64 id : ids) {
        w.set_current_exit_id(id);
        w.set_pending_exit_id(id);
        ExitListItem row;
        row.exit_id = id;
        w.exit_rows().set_rows({row});
        MapNodeItem node;
        node.exit_id = id;
        w.map_nodes().set_rows({node});

        const QString text = QString::number(id);
        EXPECT_EQ(w.property("current_exit_id").toString(), text);
        EXPECT_EQ(w.property("pending_exit_id").toString(), text);
        const QString row_id = w.exit_rows().data(w.exit_rows().index(0), Qt::UserRole + 6).toString();
        EXPECT_EQ(row_id, text);
        EXPECT_EQ(w.map_nodes().data(w.map_nodes().index(0), Qt::UserRole + 3).toString(), text);
        w.choose_exit(row_id);
        ASSERT_FALSE(chosen.empty());
        EXPECT_EQ(chosen.back(), id);
    }
    EXPECT_EQ(chosen.size(), std::size(ids));
}

// "No exit" is the empty text, apart from every id (-1 included); a header row carries no id.
TEST(ExitIdRoute, NoExitIsTheEmptyText) {
    MainWindow w;
    EXPECT_EQ(w.property("current_exit_id").toString(), QString());
    EXPECT_EQ(w.property("pending_exit_id").toString(), QString());
    QSignalSpy spy(&w, &MainWindow::current_exit_id_changed);
    w.set_current_exit_id(-1);
    EXPECT_EQ(w.property("current_exit_id").toString(), QStringLiteral("-1"));
    w.set_current_exit_id(std::nullopt);
    EXPECT_EQ(w.property("current_exit_id").toString(), QString());
    EXPECT_EQ(spy.count(), 2);

    ExitListItem header;
    header.is_header = true;
    w.exit_rows().set_rows({header});
    EXPECT_EQ(w.exit_rows().data(w.exit_rows().index(0), Qt::UserRole + 6).toString(), QString());
}

// Only the exact decimal form of an id chooses an exit; anything else chooses nothing.
TEST(ExitIdRoute, TextsThatNameNoIdChooseNothing) {
    const char* refused[] = {"",   " 1",  "1 ",   "+1",  "01",    "-0",  "1.0",  "1e3",
                             "0x10", "abc", "--1", "9223372036854775808", "-9223372036854775809"};
    MainWindow w;
    int calls = 0;
    w.callbacks().choose_exit = [&](qint64) { ++calls; };
    for (const char* text : refused) {
        EXPECT_EQ(exit_id_from_text(QString::fromUtf8(text)), std::nullopt) << text;
        w.choose_exit(QString::fromUtf8(text));
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(exit_id_from_text(QStringLiteral("-9223372036854775808")), I64_MIN);
    EXPECT_EQ(exit_id_text(std::nullopt), QString());
}

// The halves the map's markers compare ids by: upper and lower 32 bits as signed ints.
TEST(ExitIdText, HalvesOfAnId) {
    const struct {
        qint64 id;
        double high, low;
    } cases[] = {
        {0, 0, 0},
        {1, 0, 1},
        {-1, -1, -1},
        {(qint64{1} << 53) + 1, 1 << 21, 1},
        {qint64{1} << 32, 1, 0},
        {0x7fffffff, 0, 0x7fffffff},
        {0x80000000, 0, -2147483648.0},
        {std::numeric_limits<qint64>::max(), 0x7fffffff, -1},
        {std::numeric_limits<qint64>::min(), -2147483648.0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(exit_id_high(c.id), c.high) << c.id;
        EXPECT_EQ(exit_id_low(c.id), c.low) << c.id;
    }
    EXPECT_TRUE(std::isnan(exit_id_high(std::nullopt)));
    EXPECT_TRUE(std::isnan(exit_id_low(std::nullopt)));
}

ExitListItem exit_row(qint64 id, const char* title) {
    ExitListItem r;
    r.exit_id = id;
    r.title = QString::fromUtf8(title);
    return r;
}

// The models are updated in place: equal rows are left alone, changed ones are rewritten,
// and only the difference is inserted or removed.
// A header names its flag's image source, together with its key; no flag, no source.
TEST(ExitRowsModel, FlagSourceOnlyWhereAHeaderHasAFlag) {
    ExitRowsModel m;
    const int role = m.roleNames().key("flag_source");
    ExitListItem with_flag;
    with_flag.is_header = true;
    with_flag.has_flag = true;
    with_flag.key = QStringLiteral("se");
    ExitListItem without = with_flag;
    without.has_flag = false;
    without.key = QStringLiteral("atlantis");
    ExitListItem exit = with_flag;
    exit.is_header = false;
    m.set_rows({with_flag, without, exit});
    EXPECT_EQ(m.data(m.index(0), role).toString(), QStringLiteral("image://flags/se"));
    EXPECT_EQ(m.data(m.index(1), role).toString(), QString());
    EXPECT_EQ(m.data(m.index(2), role).toString(), QString());
}

TEST(RecordListModel, UpdatesInPlace) {
    ExitRowsModel m;
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);

    EXPECT_TRUE(m.set_rows({exit_row(1, "a"), exit_row(2, "b"), exit_row(3, "c")}));
    EXPECT_EQ(inserted.count(), 1);

    EXPECT_FALSE(m.set_rows({exit_row(1, "a"), exit_row(2, "b"), exit_row(3, "c")}));
    EXPECT_EQ(inserted.count() + removed.count() + changed.count(), 1);

    // A row inserted in the middle: one insertion at its place, no rewrites.
    m.set_rows({exit_row(1, "a"), exit_row(9, "x"), exit_row(2, "b"), exit_row(3, "c")});
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted.last().at(1).toInt(), 1);
    EXPECT_EQ(changed.count(), 0);

    // One row changed: one rewrite of that row.
    m.set_rows({exit_row(1, "a"), exit_row(9, "y"), exit_row(2, "b"), exit_row(3, "c")});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>().row(), 1);

    // Neighbouring rewrites go out as one range each: rows 0-1 and row 3, not one signal a row.
    changed.clear();
    m.set_rows({exit_row(1, "p"), exit_row(9, "q"), exit_row(2, "b"), exit_row(3, "r"), exit_row(4, "tail")});
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed.at(1).at(0).value<QModelIndex>().row(), 3);
    EXPECT_EQ(changed.at(1).at(1).value<QModelIndex>().row(), 3);
    EXPECT_EQ(m.data(m.index(3), Qt::UserRole + 6).toString(), QStringLiteral("3"));
    EXPECT_EQ(m.rowCount(), 5);

    // Rows removed from the middle.
    m.set_rows({exit_row(1, "a"), exit_row(3, "c")});
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.data(m.index(1), Qt::UserRole + 6).toString(), QStringLiteral("3"));  // exit_id role
    EXPECT_EQ(reset.count(), 0);
}

// A row that comes or goes among equal rows is inserted or removed at its place; the rows
// after it are not rewritten.
TEST(RecordListModel, RowsComingAndGoingMoveNoOther) {
    ExitRowsModel m;
    m.set_rows({exit_row(1, "a"), exit_row(2, "b"), exit_row(3, "c"), exit_row(4, "d"), exit_row(5, "e")});
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    m.set_rows({exit_row(1, "a"), exit_row(9, "x"), exit_row(2, "b"), exit_row(3, "c"), exit_row(5, "e")});
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 4);
    EXPECT_EQ(changed.count(), 0);

    // Two rows gone from the front of the middle, one rewritten after them.
    inserted.clear();
    removed.clear();
    m.set_rows({exit_row(1, "a"), exit_row(3, "c"), exit_row(7, "z")});
    EXPECT_EQ(inserted.count(), 0);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 2);
}

// A model of row titles whose views keep their delegates as given.
using TitleModel = RecordListModel<ExitListItem>;
std::vector<TitleModel::Role> title_role() {
    return {{"title", [](const ExitListItem& r) { return QVariant(r.title); }}};
}

// In a long list under a view with a delegate per row, one row coming among equal ones is still
// one insertion; changes scattered all over its middle, which would make the view walk its
// delegates once per signal, go out as one rewritten range and one insertion at the middle's
// end, and the common head and tail stay. A list view, which has few delegates, gets them row
// by row.
TEST(RecordListModel, ScatteredChangesGoOutAsOneRange) {
    std::vector<ExitListItem> rows;
    for (int i = 0; i < 3000; ++i) rows.push_back(exit_row(i, "r"));
    TitleModel m(title_role(), TitleModel::Delegates::per_row);
    m.set_rows(rows);
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);

    std::vector<ExitListItem> one_more = rows;
    one_more.insert(one_more.begin() + 1500, exit_row(-1, "new"));
    m.set_rows(one_more);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1500);
    EXPECT_EQ(removed.count() + changed.count(), 0);

    // Rows 100 and 2899 replaced, and between them every tenth row replaced and a new row after
    // every seventh.
    std::vector<ExitListItem> scattered;
    for (int i = 0; i < 3000; ++i) {
        const bool between = i > 100 && i < 2899;
        const bool replaced = i == 100 || i == 2899 || (between && i % 10 == 0);
        scattered.push_back(replaced ? exit_row(-i, "changed") : rows[std::size_t(i)]);
        if (between && i % 7 == 0) scattered.push_back(exit_row(10'000 + i, "new"));
    }
    inserted.clear();
    m.set_rows(scattered);
    // The middle runs from row 100, the first change, to the common tail of 100 rows: all of
    // the old middle is rewritten, and the rows the new one has beyond it are inserted after.
    const int old_middle_end = 3001 - 100;
    const int new_middle_end = static_cast<int>(scattered.size()) - 100;
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 100);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), old_middle_end - 1);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), old_middle_end);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), new_middle_end - 1);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(m.rows(), scattered);

    TitleModel list(title_role(), TitleModel::Delegates::per_visible_row);
    list.set_rows(rows);
    QSignalSpy list_inserted(&list, &QAbstractItemModel::rowsInserted);
    list.set_rows(scattered);
    EXPECT_EQ(list_inserted.count(), 400);  // one after every seventh row from 105 to 2898
    EXPECT_EQ(list.rows(), scattered);
}

// Sets random lists of up to `max_length` rows and checks that a view that follows the signals
// ends with each of them.
void signals_lead_any_list_to_any_other(int max_length, int rounds, TitleModel::Delegates delegates) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(0, max_length), letter(0, 5);
    TitleModel m(title_role(), delegates);
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::vector<QString> view;  // a view's copy, kept only from the signals
    const int title_role = m.roleNames().key("title");
    ASSERT_GE(title_role, 0);
    const auto read = [&](int row) { return m.data(m.index(row), title_role).toString(); };
    QObject::connect(&m, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        for (int r = first; r <= last; ++r) view.insert(view.begin() + r, read(r));
    });
    QObject::connect(&m, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) {
        view.erase(view.begin() + first, view.begin() + last + 1);
    });
    QObject::connect(&m, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
        for (int r = from.row(); r <= to.row(); ++r) view[static_cast<std::size_t>(r)] = read(r);
    });
    for (int round = 0; round < rounds; ++round) {
        std::vector<ExitListItem> next;
        std::vector<QString> expected;
        const int n = length(random);
        for (int i = 0; i < n; ++i) {
            const std::string t(1, static_cast<char>('a' + letter(random)));
            next.push_back(exit_row(letter(random), t.c_str()));
            expected.push_back(QString::fromStdString(t));
        }
        m.set_rows(next);
        ASSERT_EQ(view, expected) << "round " << round;
        ASSERT_EQ(m.rows().size(), next.size());
        for (std::size_t i = 0; i < next.size(); ++i) ASSERT_TRUE(m.rows()[i] == next[i]) << "round " << round;
    }
}

// Whatever the lists, a view that follows the signals ends with the new rows, and the model's
// signals are consistent (Qt's model tester checks each of them). Long lists with a delegate per
// row take the way of one rewritten range, the others mostly that of single rows.
TEST(RecordListModel, SignalsLeadAnyListToAnyOther) {
    using enum TitleModel::Delegates;
    struct Case {
        int max_length;
        int rounds;
        TitleModel::Delegates delegates;
    };
    for (const Case c : {Case{60, 300, per_visible_row}, Case{60, 300, per_row}, Case{3000, 12, per_visible_row},
                         Case{3000, 12, per_row}}) {
        SCOPED_TRACE(testing::Message() << c.max_length << (c.delegates == per_row ? " per row" : " per visible row"));
        signals_lead_any_list_to_any_other(c.max_length, c.rounds, c.delegates);
    }
}

TEST(RecordListModel, NanCoordinatesNeverEqual) {
    MapPointItem p{std::numeric_limits<float>::quiet_NaN(), 0.5f};
    EXPECT_FALSE(p == p);
    RoutePointsModel m;
    m.set_rows({p});
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    m.set_rows({p});
    EXPECT_EQ(changed.count(), 1);
}

}  // namespace
}  // namespace ostrel
