#pragma once
// The window as an accessibility client sees it: every visible element with its role and
// name, depth first, and its default action.

#include <QAccessible>
#include <QCoreApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

namespace ostrel::test {

struct Element {
    QAccessible::Role role;
    QString name;
    QAccessibleInterface* iface;
};

// Every visible accessible element under the root, depth first.
inline void collect(QAccessibleInterface* node, std::vector<Element>& out) {
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child == nullptr || child->state().invisible) continue;
        out.push_back({child->role(), child->text(QAccessible::Name), child});
        collect(child, out);
    }
}

inline std::vector<Element> elements_of(QWindow* window) {
    std::vector<Element> out;
    collect(QAccessible::queryAccessibleInterface(window), out);
    return out;
}

inline int count(const std::vector<Element>& all, QAccessible::Role role, const QString& name) {
    int n = 0;
    for (const Element& e : all) n += e.role == role && e.name == name;
    return n;
}

inline QAccessibleInterface* find(const std::vector<Element>& all, QAccessible::Role role, const QString& name) {
    for (const Element& e : all) {
        if (e.role == role && e.name == name) return e.iface;
    }
    return nullptr;
}

inline void press(QAccessibleInterface* iface) {
    ASSERT_NE(iface, nullptr);
    ASSERT_TRUE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
}

}  // namespace ostrel::test
