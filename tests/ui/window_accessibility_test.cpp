// The accessibility of the main window's own elements and of the shared widgets, as a client
// sees it through QAccessible: roles, names, values, states and default actions.
#include <QAccessible>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/main_window.h"
#include "ui/window_host.h"

namespace ostrel {
namespace {

// A snapshot of one node: role and name are copied during the walk, while iface is a borrowed
// pointer that answers with the live state when asked. A list taken before a change can thus hold
// old names, yet its iface still reports the new state.
struct Element {
    QAccessible::Role role;
    QString name;
    QAccessibleInterface* iface;
};

// Every visible accessible element under the root, depth first.
void collect(QAccessibleInterface* node, std::vector<Element>& out) {
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        // The continue skips the recursion too, so an invisible node takes its whole subtree out
        // of the list. That is what lets a test treat a missing element as a hidden one.
        if (child == nullptr || child->state().invisible) continue;
        // A parent is stored before its descendants, which fixes the order that find searches in.
        out.push_back({child->role(), child->text(QAccessible::Name), child});
        collect(child, out);
    }
}

// The walk starts at the window's children, so the window itself is not in the list. The window
// must have an accessible interface, as collect uses the root without a check.
std::vector<Element> elements_of(QWindow* window) {
    std::vector<Element> out;
    collect(QAccessible::queryAccessibleInterface(window), out);
    return out;
}

int count(const std::vector<Element>& all, QAccessible::Role role, const QString& name) {
    int n = 0;
    // Both comparisons bind tighter than +=, so a full match adds 1 and anything else 0. The role
    // keeps apart elements that share a name, such as the "Sign out" button and the text on it.
    for (const Element& e : all) n += e.role == role && e.name == name;
    return n;
}

// Gives the first match in walk order, or nullptr, which press reports as a test failure.
QAccessibleInterface* find(const std::vector<Element>& all, QAccessible::Role role, const QString& name) {
    for (const Element& e : all) {
        if (e.role == role && e.name == name) return e.iface;
    }
    return nullptr;
}

// ASSERT_ leaves only this helper, not the test that called it: after a failed press the caller's
// next expectations still run and may fail as a consequence.
void press(QAccessibleInterface* iface) {
    ASSERT_NE(iface, nullptr);
    ASSERT_TRUE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Lets work queued by the action run before the caller looks at its effects.
    QCoreApplication::processEvents();
}

// One main window serves the whole suite. It is shown once and destroyed after the last test, so
// whatever a test changes and SetUp does not reset is carried into the next one.
class WindowAccessibility : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto made = create_main_window();
        ASSERT_TRUE(made.ok());
        window_adapter()->show();
    }
    static void TearDownTestSuite() { destroy_main_window(); }

    void SetUp() override {
        // Asks for the window again before each test and relies on getting the one SetUpTestSuite
        // has already shown, since nothing here shows it a second time.
        mw = create_main_window().value();
        // Tests install lambdas that capture their own locals by reference. They are dropped
        // before the setters below run, so none can be called after those locals are gone.
        mw->callbacks() = {};
        mw->set_current_screen(Screen::SignIn);
        mw->set_account_panel_open(false);
        mw->set_circuit_panel_open(false);
        mw->set_notice_text(QString());
        mw->set_busy(false);
        // Gives the scene a turn of the event loop to follow the new properties before a test
        // walks it.
        QCoreApplication::processEvents();
    }

    std::vector<Element> elements() { return elements_of(window_adapter()); }

    MainWindow* mw = nullptr;
};


TEST_F(WindowAccessibility, TitleBarOnTheSignInScreen) {
    const auto all = elements();
    EXPECT_EQ(count(all, QAccessible::StaticText, QStringLiteral("OstrelVPN")), 1);
    // QString() equals any empty name, so this finds a graphic that exposes no name.
    QAccessibleInterface* logo = find(all, QAccessible::Graphic, QString());
    ASSERT_NE(logo, nullptr);
    for (const char16_t glyph : {u'\ue921', u'\ue922', u'\ue8bb'}) {
        EXPECT_EQ(count(all, QAccessible::StaticText, QString(QChar(glyph))), 1);
    }
    // The pill and the account button are not there; nor is any rectangle or container.
    EXPECT_EQ(find(all, QAccessible::Button, QStringLiteral("Tunnel details")), nullptr);
    EXPECT_EQ(find(all, QAccessible::Button, QStringLiteral("Account")), nullptr);
    // A list of allowed roles: an item that starts to expose another role fails here, with its
    // role and name in the message. It holds for this screen only; the exit picker also has a
    // List.
    for (const Element& e : all) {
        EXPECT_TRUE(e.role == QAccessible::StaticText || e.role == QAccessible::Graphic ||
                    e.role == QAccessible::Button || e.role == QAccessible::EditableText)
            << "role " << e.role << " for " << e.name.toStdString();
        if (e.role == QAccessible::StaticText) {
            // A text is carried by its name, and its value must stay empty.
            EXPECT_TRUE(e.iface->text(QAccessible::Value).isEmpty());
        }
    }
}

// Pill and account button: their labels, and default actions that run the clicks' handlers.
TEST_F(WindowAccessibility, PillAndAccountButtonActions) {
    mw->set_current_screen(Screen::Tunnel);
    // Starts with the account panel open and, from SetUp, the circuit panel closed, so the first
    // press has to change both flags and the second has to change both back.
    mw->set_account_panel_open(true);
    QCoreApplication::processEvents();
    auto all = elements();
    EXPECT_EQ(count(all, QAccessible::StaticText, QStringLiteral("TUNNEL DOWN")), 1);
    EXPECT_EQ(count(all, QAccessible::StaticText, QString(QChar(u'\ue785'))), 1);
    EXPECT_EQ(count(all, QAccessible::StaticText, QString(QChar(u'\ue77b'))), 1);
    press(find(all, QAccessible::Button, QStringLiteral("Tunnel details")));
    EXPECT_TRUE(mw->circuit_panel_open());
    EXPECT_FALSE(mw->account_panel_open());
    // Walks again because the press has swapped the panels and the old list describes the earlier
    // tree.
    all = elements();
    press(find(all, QAccessible::Button, QStringLiteral("Account")));
    EXPECT_FALSE(mw->circuit_panel_open());
    EXPECT_TRUE(mw->account_panel_open());
}

// The account panel's texts; "Sign out" closes the panel first and does nothing while busy.
TEST_F(WindowAccessibility, AccountPanel) {
    QStringList calls;
    // The flag is read inside the callback, so the entry records the order of events: open=0 means
    // the panel was already closed when sign_out ran, open=1 would mean it closed afterwards.
    mw->callbacks().sign_out = [&] { calls << QStringLiteral("sign_out open=%1").arg(mw->account_panel_open()); };
    // With an empty name the panel is expected to show "This device" instead.
    mw->set_device_name(QString());
    mw->set_account_status(QStringLiteral("active until 2027-01-14 · 2/5 devices"));
    mw->set_account_panel_open(true);
    mw->set_busy(true);
    QCoreApplication::processEvents();
    auto all = elements();
    EXPECT_EQ(count(all, QAccessible::StaticText, QStringLiteral("This device")), 1);
    EXPECT_EQ(count(all, QAccessible::StaticText, QStringLiteral("active until 2027-01-14 · 2/5 devices")), 1);
    EXPECT_EQ(count(all, QAccessible::StaticText, QString(QChar(u'\ue7e8'))), 1);
    EXPECT_EQ(count(all, QAccessible::StaticText, QStringLiteral("Sign out")), 1);
    press(find(all, QAccessible::Button, QStringLiteral("Sign out")));
    // While busy the button is still listed and can be pressed, but neither the callback nor the
    // panel reacts.
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(mw->account_panel_open());
    mw->set_busy(false);
    press(find(all, QAccessible::Button, QStringLiteral("Sign out")));
    EXPECT_EQ(calls, QStringList{QStringLiteral("sign_out open=0")});
    EXPECT_FALSE(mw->account_panel_open());
}

TEST_F(WindowAccessibility, NoticeBanner) {
    int dismissed = 0;
    mw->callbacks().dismiss_notice = [&] { ++dismissed; };
    // SetUp clears the notice text but not this flag, so a test that depends on it has to set it.
    mw->set_notice_is_warning(true);
    mw->set_notice_text(QStringLiteral("Session expired."));
    QCoreApplication::processEvents();
    const auto all = elements();
    EXPECT_EQ(count(all, QAccessible::StaticText, QString(QChar(u'\ue7ba'))), 1);
    EXPECT_EQ(count(all, QAccessible::StaticText, QStringLiteral("Session expired.")), 1);
    EXPECT_EQ(count(all, QAccessible::StaticText, QString(QChar(u'\ue711'))), 1);
    press(find(all, QAccessible::Button, QStringLiteral("Dismiss")));
    EXPECT_EQ(dismissed, 1);
}

// A window of the widgets alone, made from the module.
std::unique_ptr<QObject> make_widgets(QQmlEngine& engine) {
    // Has to come before setData, which needs the path to resolve the import of Ostrel.Ui.
    engine.addImportPath(QString::fromLatin1(QML_IMPORT_ROOT));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Ostrel.Ui
        Window {
            visible: true
            width: 400; height: 200
            TextField { objectName: "field"; width: 340; placeholder: "0000 0000 0000 0000"; text: "12" }
            IconButton { objectName: "named"; y: 60; glyph: "\ue72b"; icon_font: true; label: "Back to the tunnel" }
            IconButton { objectName: "unnamed"; x: 60; y: 60; glyph: "\ue710"; icon_font: true }
        })", QUrl());
    std::unique_ptr<QObject> made(component.create());
    // ASSERT_ cannot be used in a function that returns a value, so a failed creation is reported
    // here and handed on as null for the caller to check.
    EXPECT_NE(made, nullptr) << component.errorString().toStdString();
    return made;
}

TEST_F(WindowAccessibility, TextFieldAndIconButtons) {
    // Declared before the widgets so that it is destroyed after them; objects made from QML need
    // their engine while they live.
    QQmlEngine engine;
    auto widgets = make_widgets(engine);
    ASSERT_NE(widgets, nullptr);
    auto* window = qobject_cast<QQuickWindow*>(widgets.get());
    QObject* field = window->findChild<QObject*>(QStringLiteral("field"));
    // The field is known only as a QObject, so its signals are named by signature and looked up at
    // run time.
    QSignalSpy accepted(field, SIGNAL(accepted(QString)));
    QSignalSpy edited(field, SIGNAL(edited(QString)));

    auto all = elements_of(window);
    QAccessibleInterface* input = find(all, QAccessible::EditableText, QStringLiteral("0000 0000 0000 0000"));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->text(QAccessible::Value), QStringLiteral("12"));
    EXPECT_EQ(input->text(QAccessible::Description), QStringLiteral("0000 0000 0000 0000"));
    EXPECT_FALSE(input->state().disabled);
    EXPECT_FALSE(input->state().readOnly);
    field->setProperty("enabled", false);
    // Disabling the field shows up as read-only, not as disabled. The same interface reports it
    // without a new walk.
    EXPECT_TRUE(input->state().readOnly);
    EXPECT_FALSE(input->state().disabled);
    field->setProperty("enabled", true);

    // For a text field the press action means accept: it emits accepted with the current text.
    press(input);
    // Stops the test here if nothing was emitted, since at(0) needs an entry.
    ASSERT_EQ(accepted.count(), 1);
    EXPECT_EQ(accepted.at(0).at(0).toString(), QStringLiteral("12"));

    // Set value: the text becomes the value and edited fires once with it.
    input->setText(QAccessible::Value, QStringLiteral("par"));
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.at(0).at(0).toString(), QStringLiteral("par"));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("par"));
    // A write by the host is not an edit.
    field->setProperty("text", QString());
    EXPECT_EQ(edited.count(), 1);

    // The placeholder text is hidden while there is a text, shown again when it is empty.
    all = elements_of(window);
    // The input has the same name but the role EditableText, so only the visible placeholder is
    // counted.
    EXPECT_EQ(count(all, QAccessible::StaticText, QStringLiteral("0000 0000 0000 0000")), 1);

    // An icon button is named by its label, else by its glyph; its glyph is a text.
    QAccessibleInterface* named = find(all, QAccessible::Button, QStringLiteral("Back to the tunnel"));
    ASSERT_NE(named, nullptr);
    EXPECT_NE(find(all, QAccessible::Button, QString(QChar(u'\ue710'))), nullptr);
    EXPECT_EQ(count(all, QAccessible::StaticText, QString(QChar(u'\ue72b'))), 1);
    QObject* button = window->findChild<QObject*>(QStringLiteral("named"));
    // The press goes through the accessible interface while the spy listens to the QML object,
    // which ties the two together.
    QSignalSpy clicked(button, SIGNAL(clicked()));
    press(named);
    EXPECT_EQ(clicked.count(), 1);
}

// The exit picker as a screen reader meets it: group headers and exit rows are buttons whose
// default actions open the group and choose the exit (with its whole 64-bit id, and nothing
// while busy); the chips and the filter field act like a click and an edit.
TEST_F(WindowAccessibility, ExitPicker) {
    // All four callbacks write into one list, so the final comparison checks their order as well
    // as their arguments.
    QStringList calls;
    mw->callbacks().toggle_group = [&](const QString& key) { calls << QStringLiteral("toggle_group ") + key; };
    mw->callbacks().choose_exit = [&](qint64 id) { calls << QStringLiteral("choose_exit %1").arg(id); };
    mw->callbacks().set_kind_filter = [&](int kind) { calls << QStringLiteral("set_kind_filter %1").arg(kind); };
    mw->callbacks().search_edited = [&](const QString& text) {
        // Reads the property during the callback: "stored sto" shows that the new text was in
        // place before search_edited ran.
        calls << QStringLiteral("search_edited ") + text + QStringLiteral(" stored ") + mw->search_text();
    };
    ExitListItem header;
    header.is_header = true;
    header.key = QStringLiteral("se");
    header.title = QStringLiteral("Sweden");
    header.exit_count = 1;
    header.has_flag = true;
    ExitListItem exit;
    exit.key = QStringLiteral("se");
    exit.title = QStringLiteral("Stockholm");
    exit.subtitle = QStringLiteral("se-sto-wg-001");
    // 2^53 + 1 is 9007199254740993, which a double cannot hold. An id that passed through a
    // JavaScript number would come back as 9007199254740992.
    exit.exit_id = (qint64{1} << 53) + 1;
    exit.in_service = true;
    mw->exit_rows().set_rows({header, exit});
    mw->set_current_exit_id(exit.exit_id);
    // The summary line uses these counts, not the rows: it says 12 exits although the model holds
    // one.
    mw->set_shown_count(12);
    mw->set_total_count(12);
    mw->set_country_count(5);
    mw->set_current_screen(Screen::ExitPicker);
    QCoreApplication::processEvents();

    auto all = elements();
    EXPECT_EQ(count(all, QAccessible::StaticText, QStringLiteral("12 exits · 5 countries")), 1);
    EXPECT_EQ(count(all, QAccessible::StaticText, QStringLiteral("IN SERVICE")), 1);
    EXPECT_EQ(count(all, QAccessible::StaticText, QStringLiteral("1 node")), 1);
    EXPECT_EQ(count(all, QAccessible::List, QString()), 1);
    press(find(all, QAccessible::Button, QStringLiteral("Sweden, 1 node")));
    press(find(all, QAccessible::Button, QStringLiteral("Stockholm se-sto-wg-001")));
    press(find(all, QAccessible::Button, QStringLiteral("Show datacentre nodes only")));
    mw->set_busy(true);
    // Must add nothing: the expected list has a single choose_exit. The filter edit that follows
    // is still recorded while busy.
    press(find(all, QAccessible::Button, QStringLiteral("Stockholm se-sto-wg-001")));
    QAccessibleInterface* filter = find(all, QAccessible::EditableText, QStringLiteral("Filter by country or city"));
    ASSERT_NE(filter, nullptr);
    filter->setText(QAccessible::Value, QStringLiteral("sto"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("toggle_group se"), QStringLiteral("choose_exit 9007199254740993"),
                                  QStringLiteral("set_kind_filter 2"), QStringLiteral("search_edited sto stored sto")}));
    // SetUp does not reset the rows, the current exit or the search text, so they are cleared here
    // for the tests that share the window.
    mw->exit_rows().clear();
    mw->set_current_exit_id(std::nullopt);
    mw->set_search_text(QString());
}

}  // namespace
}  // namespace ostrel
