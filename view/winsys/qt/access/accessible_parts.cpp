// SPDX-License-Identifier: MIT
#include "view/winsys/qt/access/accessible_parts.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "view/winsys/accessible.h"
#include "view/winsys/qt/start/translations.h"
#include "view/winsys/qt/windows/client_widget.h"
#include "view/winsys/qt/windows/top_level_widget.h"

namespace winsys {
namespace {

// Tells the screen reader that the parts' states changed as the window
// came to take input or no longer does: a reader keeps the states it read.
class PartStatesWatch : public QObject {
public:
    explicit PartStatesWatch(QtClientWidget* client) : QObject(client), m_client(client) {
        client->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The top-level widget has taken the change by the time its child
        // hears of it.
        switch (event->type()) {
        case QEvent::WindowBlocked:
        case QEvent::WindowUnblocked:
        case QEvent::EnabledChange:
            if (watched == m_client)
                Notify();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Notify() const {
        if (auto* iface =
                dynamic_cast<QtAccessibleClient*>(QAccessible::queryAccessibleInterface(m_client)))
            iface->PartStatesChanged();
    }

    QtClientWidget* m_client;
};

QAccessibleInterface* MakeClientInterface(const QString& className, QObject* object) {
    // Asked once for each class up the object's hierarchy: answered for the first only.
    auto* client = qobject_cast<QtClientWidget*>(object);
    if (client == nullptr || className != QLatin1String(client->metaObject()->className()))
        return nullptr;
    return new QtAccessibleClient(client);
}

} // namespace

// The client.

QtAccessibleClient::QtAccessibleClient(QtClientWidget* client)
    : QAccessibleWidget(client,
                        client->ShowsSurface() ? QAccessible::Canvas : QAccessible::Client) {
    // The toolkit makes one interface for the widget and keeps it while the
    // widget lives, and the watch goes with the widget.
    if (client->ShowsSurface())
        new PartStatesWatch(client);
}

QtAccessibleClient::~QtAccessibleClient() {
    ForgetParts();
}

QtClientWidget* QtAccessibleClient::Client() const {
    return static_cast<QtClientWidget*>(widget());
}

QString QtAccessibleClient::text(QAccessible::Text t) const {
    if (t == QAccessible::Name && Client()->ShowsSurface())
        return Translated(u"%1 picture").arg(Client()->window()->windowTitle());
    return QAccessibleWidget::text(t);
}

int QtAccessibleClient::childCount() const {
    return QAccessibleWidget::childCount() + int(Client()->AccessibleParts().size());
}

QAccessibleInterface* QtAccessibleClient::child(int index) const {
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets)
        return QAccessibleWidget::child(index);
    return Part(index - widgets);
}

int QtAccessibleClient::indexOfChild(const QAccessibleInterface* child) const {
    const int widgets = QAccessibleWidget::childCount();
    for (std::size_t i = 0; i < m_parts.size(); ++i)
        if (m_parts[i] != 0 && QAccessible::accessibleInterface(m_parts[i]) == child)
            return widgets + int(i);
    return QAccessibleWidget::indexOfChild(child);
}

QAccessibleInterface* QtAccessibleClient::focusChild() const {
    const QtClientWidget* client = Client();
    if (client->hasFocus() && client->AccessibleFocus() >= 0)
        return Part(client->AccessibleFocus());
    return QAccessibleWidget::focusChild();
}

QAccessibleInterface* QtAccessibleClient::Part(int part) const {
    const std::size_t count = Client()->AccessibleParts().size();
    if (part < 0 || std::size_t(part) >= count)
        return nullptr;
    if (m_parts.size() != count)
        m_parts.resize(count, 0);
    QAccessible::Id& id = m_parts[std::size_t(part)];
    if (id == 0)
        id = QAccessible::registerAccessibleInterface(new QtAccessiblePart(Client(), part));
    return QAccessible::accessibleInterface(id);
}

void QtAccessibleClient::PartStatesChanged() {
    // Only the parts made so far: no reader knows of the others.
    QAccessible::State changed;
    changed.disabled = true;
    for (QAccessible::Id id : m_parts) {
        if (id == 0)
            continue;
        QAccessibleStateChangeEvent event(QAccessible::accessibleInterface(id), changed);
        QAccessible::updateAccessibility(&event);
    }
}

void QtAccessibleClient::ForgetParts() {
    for (QAccessible::Id id : m_parts)
        if (id != 0)
            QAccessible::deleteAccessibleInterface(id);
    m_parts.clear();
}

// One part.

QtAccessiblePart::QtAccessiblePart(QtClientWidget* client, int part)
    : m_client(client), m_part(part) {}

bool QtAccessiblePart::isValid() const {
    return m_client != nullptr && std::size_t(m_part) < m_client->AccessibleParts().size();
}

QWindow* QtAccessiblePart::window() const {
    return m_client != nullptr ? m_client->window()->windowHandle() : nullptr;
}

QAccessibleInterface* QtAccessiblePart::parent() const {
    return m_client != nullptr ? QAccessible::queryAccessibleInterface(m_client.data()) : nullptr;
}

QString QtAccessiblePart::text(QAccessible::Text t) const {
    if (t != QAccessible::Name || !isValid())
        return {};
    return Translated(m_client->AccessibleParts()[std::size_t(m_part)].name);
}

QRect QtAccessiblePart::rect() const {
    if (!isValid())
        return {};
    return m_client->ToScreen(m_client->AccessibleParts()[std::size_t(m_part)].rect);
}

QAccessible::Role QtAccessiblePart::role() const {
    return QAccessible::Button;
}

QAccessible::State QtAccessiblePart::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.focused = m_client->hasFocus() && m_client->AccessibleFocus() == m_part;
    state.disabled = !TakesInput();
    state.invisible = !m_client->isVisible();
    return state;
}

bool QtAccessiblePart::TakesInput() const {
    const auto* window = qobject_cast<const QtTopLevelWidget*>(m_client->window());
    return m_client->isEnabled() && window != nullptr && window->TakesInput();
}

void* QtAccessiblePart::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
}

QStringList QtAccessiblePart::actionNames() const {
    // The bridge answers true for any action listed, whatever doing it did.
    if (!isValid() || !TakesInput())
        return {};
    return {pressAction()};
}

void QtAccessiblePart::doAction(const QString& actionName) {
    if (actionName == pressAction() && isValid() && TakesInput())
        m_client->PressPart(m_part);
}

QStringList QtAccessiblePart::keyBindingsForAction(const QString&) const {
    return {};
}

// Installing and notifying.

void InstallAccessibleParts() {
    // The toolkit keeps one entry however often it is installed.
    QAccessible::installFactory(&MakeClientInterface);
}

// Only while an assistive technology listens: otherwise the toolkit drops
// the events, and the interfaces need not be made for them.
void NotifyAccessiblePartsChanged(QtClientWidget* client) {
    if (!QAccessible::isActive())
        return;
    auto* iface = dynamic_cast<QtAccessibleClient*>(QAccessible::queryAccessibleInterface(client));
    if (iface == nullptr)
        return;
    iface->ForgetParts();
    QAccessibleEvent event(iface, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void NotifyAccessibleFocus(QtClientWidget* client) {
    if (!QAccessible::isActive() || !client->hasFocus())
        return;
    auto* iface = dynamic_cast<QtAccessibleClient*>(QAccessible::queryAccessibleInterface(client));
    if (iface == nullptr)
        return;
    if (QAccessibleInterface* part = iface->Part(client->AccessibleFocus())) {
        QAccessibleEvent event(part, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace winsys
