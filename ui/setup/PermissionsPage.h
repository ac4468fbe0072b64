#pragma once

#include <QWidget>

#include "platform/core/Cancellable.h"

namespace tembrel {

class AdaptiveButton;
class PermissionCard;
class PrivacyNoticeView;
class SetupViewModel;

// The second page: the privacy notice, one card per permission following its
// object's status, and "Refresh Status".
class PermissionsPage : public QWidget {
    Q_OBJECT
public:
    PermissionsPage(SetupViewModel& model, QWidget* parent = nullptr);

    void setAccentColor(const QColor& accent);

    PrivacyNoticeView* privacyNotice() const { return notice_; }
    PermissionCard* audioCard() const { return audioCard_; }
    PermissionCard* inputCard() const { return inputCard_; }
    AdaptiveButton* refreshButton() const { return refresh_; }

private:
    PrivacyNoticeView* notice_;
    PermissionCard* audioCard_;
    PermissionCard* inputCard_;
    AdaptiveButton* refresh_;
    CancellableBag subscriptions_;
};

}  // namespace tembrel
