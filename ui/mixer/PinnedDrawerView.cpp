/*
 * Builds the pinned drawer from a divider, a header that fills the whole width, and an entries
 * container, then reconciles the drawer with each list it is handed. Each sync rewrites the header
 * from PinnedDrawerHeader and keeps one PinnedEntryView per bundle id in views_. It creates views
 * for new ids, updates existing ones, retires views whose id has gone, and re-lays the entries
 * only when the id order changed. The open state arrives only through sync; the header's click
 * just asks the controller to flip the stored flag.
 */
#include "ui/mixer/PinnedDrawerView.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <unordered_set>
#include <utility>

#include "ui/common/Fade.h"
#include "ui/common/FocusMark.h"
#include "ui/common/StyledText.h"
#include "ui/common/SymbolIcon.h"
#include "ui/common/ViewTheme.h"
#include "ui/mixer/PinnedEntryView.h"
#include "ui/mixer/model/AppListController.h"
#include "ui/mixer/model/PinnedDrawerModel.h"

namespace tembrel {

namespace {

// The whole width of the header is one hit area; its label is drawn by children.
class HeaderButton : public QAbstractButton {
public:
    // Focus comes by Tab only, so a mouse click does not take the focus.
    explicit HeaderButton(QWidget* parent) : QAbstractButton(parent) { setFocusPolicy(Qt::TabFocus); }

protected:
    // Paints only the focus mark; the pin glyph, title, count and chevron are child widgets laid
    // over it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintFocusMark(painter, this, 4);
    }
};

// A hairline in the separator colour of the view tree's scheme.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), primaryColor(colorSchemeOf(this), 0.12));
    }
};

}  // namespace

PinnedDrawerView::PinnedDrawerView(AppListController& controller, std::function<void(const std::string&)> onDragStart,
                                   QWidget* parent)
    : QWidget(parent), controller_(controller), onDragStart_(std::move(onDragStart)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);

    // The divider gets its own box so it has 4 px above and below, in addition to the stack's own
    // spacing.
    auto* dividerBox = new QVBoxLayout;
    dividerBox->setContentsMargins(0, 4, 0, 4);
    dividerBox->addWidget(new Divider(this));
    stack->addLayout(dividerBox);

    header_ = new HeaderButton(this);
    header_->setCursor(Qt::PointingHandCursor);
    auto* label = new QHBoxLayout(header_);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(6);
    label->addWidget(new SymbolIcon("pin.fill", 10, SymbolIcon::Style::secondary, header_));
    auto* title = new StyledText(tr("Pinned"), systemFont(11, QFont::DemiBold), StyledText::Style::secondary, header_);
    title->setUppercase(true);
    label->addWidget(title);
    count_ = new StyledText({}, systemFont(10), StyledText::Style::tertiary, header_);
    label->addWidget(count_);
    label->addStretch(1);
    chevron_ = new SymbolIcon("chevron.down", 10, SymbolIcon::Style::secondary, header_);
    label->addWidget(chevron_);
    // Flips only the stored flag; the entries change when sync is next called with the new open
    // value.
    connect(header_, &QAbstractButton::clicked, this, [this] { controller_.togglePinnedDrawer(); });
    stack->addWidget(header_);

    entries_ = new QWidget(this);
    entriesLayout_ = new QVBoxLayout(entries_);
    entriesLayout_->setContentsMargins(0, 0, 0, 0);
    entriesLayout_->setSpacing(2);
    // Starts hidden; every sync ends by showing or hiding it according to the open flag.
    entries_->hide();
    stack->addWidget(entries_);
}

void PinnedDrawerView::sync(const std::vector<PinnedApp>& entries, bool open) {
    const PinnedDrawerHeader h = PinnedDrawerHeader::make(entries.size(), open);
    count_->setText(QString::fromStdString(h.countText));
    chevron_->setSymbol(h.chevronSymbol);
    header_->setToolTip(QString::fromStdString(h.helpText));

    // present answers "is this id still listed" for the removal pass, and order keeps the listed
    // sequence for the layout.
    std::unordered_set<std::string> present;
    std::vector<std::string> order;
    order.reserve(entries.size());
    for (const PinnedApp& e : entries) {
        present.insert(e.bundleID);
        order.push_back(e.bundleID);
        // operator[] inserts a null pointer for an unseen id, which is replaced by a new view
        // parented to entries_; a known id reuses its view and only re-syncs it.
        auto& view = views_[e.bundleID];
        if (!view) view = new PinnedEntryView(e.bundleID, controller_, onDragStart_, entries_);
        view->sync(e);
    }
    for (auto it = views_.begin(); it != views_.end();) {
        if (present.contains(it->first)) {
            ++it;
            continue;
        }
        // Later: the entry may be handling the click that removed it.
        entriesLayout_->removeWidget(it->second);
        // Hidden at once, because deletion waits for the event loop.
        it->second->hide();
        it->second->deleteLater();
        it = views_.erase(it);
    }
    // New views also enter the layout here, since a new id always makes the order differ. For
    // example, moving from {b, a, c} to {a, b, c} inserts a at 0, b at 1 and c at 2.
    if (order != order_) {
        for (std::size_t i = 0; i < order.size(); ++i) entriesLayout_->insertWidget(static_cast<int>(i), views_[order[i]]);
        order_ = std::move(order);
    }

    // Entries are synced even while the drawer is closed, so opening it shows current content.
    fadeVisible(entries_, open);
}

QString PinnedDrawerView::countText() const { return count_->text(); }
const std::string& PinnedDrawerView::chevronSymbol() const { return chevron_->symbol(); }
bool PinnedDrawerView::entriesShown() const { return isFadingTowardsVisible(entries_); }

std::vector<PinnedEntryView*> PinnedDrawerView::entryViews() const {
    std::vector<PinnedEntryView*> views;
    // at() finds every id, because sync removes from views_ only the ids missing from the list
    // that order_ records.
    for (const std::string& id : order_) views.push_back(views_.at(id));
    return views;
}

}  // namespace tembrel
