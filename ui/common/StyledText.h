#pragma once

#include <QWidget>

namespace tembrel {

// One line of plain text in a hierarchical style of the view tree's colour
// scheme (or the tint), elided at the end when it does not fit.
class StyledText : public QWidget {
    Q_OBJECT
public:
    enum class Style { primary, secondary, tertiary, tint };

    StyledText(const QString& text, const QFont& font, Style style, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    void setStyle(Style style);
    void setAlignment(Qt::Alignment alignment);
    // Uppercases the text when drawn ("shown in upper case").
    void setUppercase(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString shown() const;

    QString text_;
    Style style_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    bool uppercase_ = false;
};

}  // namespace tembrel
