#include "ui/widgets/AccessibleWidgets.h"

#include "catalog/CatalogTable.h"
#include "ui/widgets/CatalogList.h"
#include "ui/widgets/DataLabel.h"
#include "ui/widgets/ImageControl.h"
#include "ui/widgets/MultiRowTabControl.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QScrollBar>

namespace {

// A part of a widget that is no widget of its own (a tab, a row), known by its index. Qt owns
// it once registered; its container deletes it when the container goes.
class AccessiblePart : public QAccessibleInterface
{
public:
    AccessiblePart(QWidget* owner, int index)
        : m_owner(owner)
        , m_index(index)
    {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return m_owner ? m_owner->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_owner.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}
    int index() const { return m_index; }

protected:
    QPointer<QWidget> m_owner;
    int m_index;
};

// Keeps the parts of one container, created when first asked for.
class PartCache
{
public:
    ~PartCache()
    {
        for (const QAccessible::Id id : std::as_const(m_ids))
            QAccessible::deleteAccessibleInterface(id);
    }

    template <class Make> QAccessibleInterface* part(int index, Make make) const
    {
        if (const auto found = m_ids.constFind(index); found != m_ids.constEnd())
            return QAccessible::accessibleInterface(found.value());
        QAccessibleInterface* created = make();
        m_ids.insert(index, QAccessible::registerAccessibleInterface(created));
        return created;
    }

private:
    mutable QHash<int, QAccessible::Id> m_ids;
};

QAccessible::State partState(const QWidget* owner, bool selected)
{
    QAccessible::State state;
    if (!owner) {
        // The widget is gone; a screen reader may still hold the part for a moment.
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    state.focusable = true;
    state.selected = selected;
    state.focused = selected && owner->hasFocus();
    state.invisible = !owner->isVisible();
    return state;
}

class TabAccessible : public AccessiblePart
{
public:
    using AccessiblePart::AccessiblePart;

    bool isValid() const override
    {
        const MultiRowTabControl* owner = tabs();
        return owner && m_index < owner->count();
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QString text(QAccessible::Text t) const override
    {
        const MultiRowTabControl* owner = tabs();
        if (t != QAccessible::Name || !owner || m_index >= owner->count())
            return {};
        return owner->tabs().at(m_index);
    }
    QAccessible::State state() const override
    {
        const MultiRowTabControl* owner = tabs();
        return partState(owner,
                         owner && m_index < owner->count() && owner->currentIndex() == m_index);
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect tab = tabs()->tabRect(m_index);
        return {tabs()->mapToGlobal(tab.topLeft()), tab.size()};
    }

private:
    MultiRowTabControl* tabs() const { return static_cast<MultiRowTabControl*>(m_owner.data()); }
};

// The tabs first, then the widgets on the page.
void followCurrentTab(MultiRowTabControl* tabs);
void followCurrentRow(CatalogList* list);

class TabControlAccessible : public QAccessibleWidget
{
public:
    explicit TabControlAccessible(MultiRowTabControl* tabs)
        : QAccessibleWidget(tabs, QAccessible::PageTabList)
    {
        followCurrentTab(tabs);
    }

    int childCount() const override { return tabs()->count() + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0)
            return nullptr;
        if (index < tabs()->count())
            return m_parts.part(index, [&] { return new TabAccessible(tabs(), index); });
        return QAccessibleWidget::child(index - tabs()->count());
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (const auto* tab = dynamic_cast<const TabAccessible*>(child))
            return tab->parent() == this ? tab->index() : -1;
        const int widget = QAccessibleWidget::indexOfChild(child);
        return widget < 0 ? -1 : widget + tabs()->count();
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const int tab = tabs()->tabAt(tabs()->mapFromGlobal(QPoint(x, y)));
        return tab >= 0 ? child(tab) : QAccessibleWidget::childAt(x, y);
    }
    QAccessibleInterface* focusChild() const override
    {
        return tabs()->hasFocus() && tabs()->currentIndex() >= 0 ? child(tabs()->currentIndex())
                                                                 : nullptr;
    }

private:
    MultiRowTabControl* tabs() const { return static_cast<MultiRowTabControl*>(widget()); }
    PartCache m_parts;
};

class RowAccessible : public AccessiblePart
{
public:
    using AccessiblePart::AccessiblePart;

    bool isValid() const override { return list() && position() >= 0; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QString text(QAccessible::Text t) const override
    {
        const CatalogList* owner = list();
        const int at = position();
        if (t != QAccessible::Name || !owner || at < 0)
            return {};
        const CatalogTable* table = owner->table();
        if (!table)
            return {};
        QStringList parts;
        for (const CatalogColumn column :
             {CatalogColumn::Name, CatalogColumn::Autor, CatalogColumn::Version}) {
            const QString value = table->text(at, column).trimmed();
            if (!value.isEmpty())
                parts.append(value);
        }
        return parts.join(QStringLiteral(", "));
    }
    QAccessible::State state() const override
    {
        const CatalogList* owner = list();
        return partState(owner,
                         owner && position() >= 0 && owner->visibleSlice().currentRow() == m_index);
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect row = list()->rowRect(m_index);
        return {list()->mapToGlobal(row.topLeft()), row.size()};
    }

private:
    CatalogList* list() const { return static_cast<CatalogList*>(m_owner.data()); }
    // The entry the row shows, or -1.
    int position() const
    {
        const CatalogList* owner = list();
        if (!owner)
            return -1;
        const CatalogTable* table = owner->table();
        if (!table || !table->isActive() || m_index >= owner->rowCount())
            return -1;
        return owner->visibleSlice().positionAt(m_index);
    }
};

// The rows that show an entry, from the top; the row panel and its labels are only their
// picture.
class ListAccessible : public QAccessibleWidget
{
public:
    explicit ListAccessible(CatalogList* list)
        : QAccessibleWidget(list, QAccessible::List)
    {
        followCurrentRow(list);
    }

    int childCount() const override
    {
        int rows = 0;
        while (rows < list()->rowCount() && RowAccessible(list(), rows).isValid())
            ++rows;
        return rows;
    }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        return m_parts.part(index, [&] { return new RowAccessible(list(), index); });
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* row = dynamic_cast<const RowAccessible*>(child);
        return row && row->parent() == this && row->isValid() ? row->index() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        return child(list()->rowAt(list()->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface* focusChild() const override
    {
        return list()->hasFocus() ? child(list()->visibleSlice().currentRow()) : nullptr;
    }

private:
    CatalogList* list() const { return static_cast<CatalogList*>(widget()); }
    PartCache m_parts;
};

class DataLabelAccessible : public QAccessibleWidget
{
public:
    explicit DataLabelAccessible(DataLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<DataLabel*>(widget())->text().trimmed();
        return QAccessibleWidget::text(t);
    }
};

void announceFocus(QWidget* owner, int child)
{
    if (!QAccessible::isActive() || child < 0 || !owner->hasFocus())
        return;
    QAccessibleEvent focus(owner, QAccessible::Focus);
    focus.setChild(child);
    QAccessible::updateAccessibility(&focus);
}

// Qt announces the widget that takes the focus after the widget has it; the tab or row that
// holds the focus within it is announced once that is done, so that it comes last.
void announceFocusedPartLater(QWidget* now)
{
    const QPointer<QWidget> widget(now);
    QMetaObject::invokeMethod(
        now,
        [widget] {
            if (auto* tabs = qobject_cast<MultiRowTabControl*>(widget.data()))
                announceFocus(tabs, tabs->currentIndex());
            else if (auto* list = qobject_cast<CatalogList*>(widget.data());
                     list && list->visibleSlice().count() > 0)
                announceFocus(list, list->visibleSlice().currentRow());
        },
        Qt::QueuedConnection);
}

void announce(QWidget* owner, int child)
{
    if (!QAccessible::isActive() || child < 0)
        return;
    announceFocus(owner, child);
    QAccessibleEvent selection(owner, QAccessible::Selection);
    selection.setChild(child);
    QAccessible::updateAccessibility(&selection);
}

// An interface is made as soon as an assistive technology listens and the widget shows, and
// lives as long as the widget; from then on it announces the widget's news itself, so the
// widget knows nothing of accessibility. A property keeps an interface made anew from
// announcing twice.
bool followsAlready(QWidget* widget)
{
    static const char* const following = "veltranaAccessibleFollowing";
    if (widget->property(following).toBool())
        return true;
    widget->setProperty(following, true);
    return false;
}

void followCurrentTab(MultiRowTabControl* tabs)
{
    if (followsAlready(tabs))
        return;
    QObject::connect(tabs, &MultiRowTabControl::currentIndexChanged, tabs,
                     [tabs](int index) { announce(tabs, index); });
}

void followCurrentRow(CatalogList* list)
{
    if (followsAlready(list))
        return;
    QObject::connect(list, &CatalogList::currentRowChanged, list, [list](int row) {
        if (list->visibleSlice().count() > 0)
            announce(list, row);
    });
}

// Qt's own application object leaves popups out of its children, so a screen reader that walks
// the tree down from the application never meets an open context menu, though its items are
// heard as they get the focus. The shown ones follow the windows here.
class ApplicationAccessible : public QAccessibleApplication
{
public:
    int childCount() const override
    {
        return QAccessibleApplication::childCount() + int(shownPopups().size());
    }
    QAccessibleInterface* child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QWidget*> popups = shownPopups();
        return index - windows < popups.size()
                   ? QAccessible::queryAccessibleInterface(popups.at(index - windows))
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (const int index = QAccessibleApplication::indexOfChild(child); index >= 0)
            return index;
        if (!child)
            return -1;
        const int popup = int(shownPopups().indexOf(qobject_cast<QWidget*>(child->object())));
        return popup < 0 ? -1 : QAccessibleApplication::childCount() + popup;
    }

private:
    static QList<QWidget*> shownPopups()
    {
        QList<QWidget*> popups;
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            if (window->windowType() == Qt::Popup && window->isVisible())
                popups.append(window);
        }
        return popups;
    }
};

// A window made straight from QWidget gets Qt's generic interface, whose role (a client area)
// reaches the bus as a filler; a screen reader takes only a frame for an application's window.
bool isPlainWindow(QObject* object)
{
    const auto* widget = qobject_cast<QWidget*>(object);
    return widget && widget->windowType() == Qt::Window &&
           object->metaObject()->superClass() == &QWidget::staticMetaObject;
}

} // namespace

namespace AccessibleWidgets {

QAccessibleInterface* create(const QString& className, QObject* object)
{
    if (className == QLatin1String("MultiRowTabControl"))
        return new TabControlAccessible(static_cast<MultiRowTabControl*>(object));
    if (className == QLatin1String("CatalogList"))
        return new ListAccessible(static_cast<CatalogList*>(object));
    if (className == QLatin1String("DataLabel"))
        return new DataLabelAccessible(static_cast<DataLabel*>(object));
    // The picture is the window's content, not an empty area around it.
    if (className == QLatin1String("ImageControl"))
        return new QAccessibleWidget(static_cast<ImageControl*>(object), QAccessible::Graphic);
    if (className == QLatin1String(object->metaObject()->className()) && isPlainWindow(object))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (className == QLatin1String("QApplication") && object == qApp)
        return new ApplicationAccessible;
    return nullptr;
}

void install()
{
    QAccessible::installFactory(&create);
    static bool following = false;
    if (!following && qApp) {
        following = true;
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
            if (QAccessible::isActive() &&
                (qobject_cast<MultiRowTabControl*>(now) || qobject_cast<CatalogList*>(now)))
                announceFocusedPartLater(now);
        });
    }
}

} // namespace AccessibleWidgets
