// SPDX-License-Identifier: MIT
// The painted parts of a client area as the toolkit's accessibility
// interfaces, which its bridge (AT-SPI on Linux) offers to screen readers:
// the client widget's interface lists them after its child widgets, and each
// part is an object of its own with a name, a rectangle on screen, states and
// its one action.
#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QPointer>

#include <vector>

namespace winsys {

class QtClientWidget;

// The client widget's interface. A client that shows the CWnd's picture is
// a canvas named for it, "<window title> picture", which holds the painted
// parts; one that holds a box's controls is an unnamed filler, as any
// container widget.
class QtAccessibleClient : public QAccessibleWidget {
public:
    explicit QtAccessibleClient(QtClientWidget* client);
    ~QtAccessibleClient() override;

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;

    // The interface of part `part`, made when first asked for.
    QAccessibleInterface* Part(int part) const;
    // The parts were described anew: their interfaces go.
    void ForgetParts();
    // The parts came to take input, or no longer take it.
    void PartStatesChanged();

private:
    QtClientWidget* Client() const;

    // Registered with the toolkit, which hands them out by these ids; 0 for
    // one not made yet.
    mutable std::vector<QAccessible::Id> m_parts;
};

// One painted part. It takes input as the window does: while the window is
// disabled or a modal box blocks it, the part is disabled and offers no
// action, as the toolkit's own buttons do.
class QtAccessiblePart : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    QtAccessiblePart(QtClientWidget* client, int part);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    bool TakesInput() const;

    QPointer<QtClientWidget> m_client;
    int m_part;
};

// Makes the toolkit build the client widgets' interfaces with these classes.
void InstallAccessibleParts();
// The client's parts changed: the screen reader is told to read them anew.
void NotifyAccessiblePartsChanged(QtClientWidget* client);
// The part with the focus changed, or the client widget took the focus.
void NotifyAccessibleFocus(QtClientWidget* client);

} // namespace winsys
