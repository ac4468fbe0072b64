#pragma once

#include <QColor>
#include <string>
#include <vector>

#include "ui/setup/SetupCard.h"

namespace tembrel {

class WrappingText;

// The program's privacy promises: a heading over bullet points. Full (a card,
// every point, the heading in the accent colour) on the setup's permissions
// page; compact (no card, smaller text, at most three points) in the settings.
class PrivacyNoticeView : public SetupCard {
    Q_OBJECT
public:
    PrivacyNoticeView(const QColor& accentColor, bool compact, const std::vector<std::string>& points,
                      QWidget* parent = nullptr);

    bool isCompact() const { return compact_; }
    QColor headingColor() const;
    // The texts of the rows shown, in order.
    std::vector<std::string> shownPoints() const;

    void setAccentColor(const QColor& accent);

protected:
    void changeEvent(QEvent* event) override;

private:
    void syncHeading();

    QColor accent_;
    bool compact_;
    class PrivacyHeading* heading_;
    std::vector<WrappingText*> rows_;
};

}  // namespace tembrel
