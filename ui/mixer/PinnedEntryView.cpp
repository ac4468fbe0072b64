/*
 * Shows one pinned application and forwards its buttons, drags and drops to the controller. The
 * entry last shown is kept in entry_. Open, Unpin and the drag handle all read entry_ when they
 * fire, so they act on the latest sync rather than on the entry the view was built with. As a drop
 * target it takes only the program's own drag payload, and it reorders on entering, not on
 * dropping.
 */
#include "ui/mixer/PinnedEntryView.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <utility>

#include "ui/common/AdaptiveButton.h"
#include "ui/common/StyledText.h"
#include "ui/common/SymbolButton.h"
#include "ui/common/ViewTheme.h"
#include "ui/mixer/model/AppListController.h"
#include "ui/mixer/DragHandle.h"
#include "ui/mixer/DragPayload.h"
#include "ui/mixer/model/PinnedDrawerModel.h"

namespace tembrel {

PinnedEntryView::PinnedEntryView(const std::string& bundleID, AppListController& controller,
                                 std::function<void(const std::string&)> onDragStart, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    // Set before any sync, so bundleID() and a drag that starts early already carry the id.
    entry_.bundleID = bundleID;
    setAcceptDrops(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(8);
    // The callback owns the moved function and passes the bundle id current at drag time.
    handle_ = new DragHandle(0.7, [this, drag = std::move(onDragStart)] { drag(entry_.bundleID); }, this);
    row->addWidget(handle_);

    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    name_ = new StyledText({}, systemFont(12.5), StyledText::Style::primary, this);
    // An ignored horizontal size policy keeps a long name or status from widening the row; the
    // text gets only the width the column allows.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    status_ = new StyledText({}, systemFont(10), StyledText::Style::tertiary, this);
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(name_);
    column->addWidget(status_);
    row->addLayout(column, 1);

    level_ = new StyledText({}, systemFont(10), StyledText::Style::secondary, this);
    level_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(level_);
    open_ = new AdaptiveButton({}, false, ControlSize::small, this);
    row->addWidget(open_);
    unpin_ = new SymbolButton("pin.slash", 11, 14, this);
    unpin_->setToolTip(tr("Unpin"));
    row->addWidget(unpin_);
    connect(open_, &QAbstractButton::clicked, this, [this] { controller_.openPinnedApp(entry_); });
    connect(unpin_, &QAbstractButton::clicked, this, [this] { controller_.unpinApp(entry_); });
}

void PinnedEntryView::sync(const PinnedApp& e) {
    // The first sync always draws. After that, work is skipped only when both the entry and its
    // icon compare equal to what is shown.
    if (shownOnce_ && e == entry_ && e.icon == entry_.icon) return;
    shownOnce_ = true;
    entry_ = e;
    const PinnedEntryModel m = PinnedEntryModel::make(e);
    handle_->setIcon(e.icon);
    name_->setText(QString::fromStdString(e.name));
    status_->setText(QString::fromStdString(m.status));
    level_->setText(QString::fromStdString(m.levelText));
    open_->setText(QString::fromStdString(m.buttonTitle));
    // The button title can switch between different words, so the layout must learn its new width.
    open_->updateGeometry();
}

QString PinnedEntryView::statusText() const { return status_->text(); }
QString PinnedEntryView::levelText() const { return level_->text(); }

void PinnedEntryView::dragEnterEvent(QDragEnterEvent* event) {
    // A foreign drag is ignored, so this entry neither reorders nor accepts it.
    if (!isOwnDrag(event->mimeData())) return event->ignore();
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The controller moves the dragged entry into this one's place. It asks for nothing when no
    // drawer drag is running or the entry is over itself, and its result is not used here.
    controller_.pinnedRowDropEntered(entry_.bundleID);
}

// Accepting every move keeps the drop allowed while the pointer stays over the entry.
void PinnedEntryView::dragMoveEvent(QDragMoveEvent* event) {
    if (!isOwnDrag(event->mimeData())) return event->ignore();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void PinnedEntryView::dropEvent(QDropEvent* event) {
    if (!isOwnDrag(event->mimeData())) return event->ignore();
    // The move already happened on entering; the drop only ends the drawer's drag, so later enters
    // do nothing.
    controller_.pinnedRowPerformDrop();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

}  // namespace tembrel
