#pragma once

#include <QScrollArea>

namespace tembrel {

// Makes a scroll view frameless, transparent, vertical only, with a slim
// indicator and no Tab stop of its own (Tab goes to the controls inside, which
// the view scrolls into sight).
void makeSlimScrollView(QScrollArea* scroll);

// A frameless, transparent vertical scroll view for the part of a window that
// gives way on a short screen: it asks for its content's whole size, so the
// window keeps its designed size where that fits, and scrolls where the
// window is made shorter. The content keeps the view's whole width, so the
// slim indicator lies over its trailing margin instead of narrowing it.
class FittingScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit FittingScrollArea(QWidget* content, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace tembrel
